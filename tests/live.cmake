# Tests of the live engines and the live panel.
add_library(fake_live_engine STATIC support/fake_live_engine.h support/fake_live_engine.cpp)
target_link_libraries(fake_live_engine PUBLIC videos_app)
target_include_directories(fake_live_engine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)

videos_test(tst_mesh_engine live/tst_mesh_engine.cpp Qt6::WebSockets)
videos_test(tst_live_panel live/tst_live_panel.cpp fake_live_engine)
videos_test(tst_live_panel_view ui/tst_live_panel_view.cpp devserver_support fake_live_engine
            Qt6::Quick Qt6::QuickControls2 Qt6::QuickTest)
set_tests_properties(tst_live_panel_view PROPERTIES RESOURCE_LOCK devserver_media)
