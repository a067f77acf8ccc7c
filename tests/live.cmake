# Tests of the live engines and the live panel.
# Stand-ins for an engine and for the WebRTC stack, shared by the live tests.
add_library(live_test_support STATIC
    support/fake_live_engine.h support/fake_live_engine.cpp support/fake_mesh_media.h)
target_link_libraries(live_test_support PUBLIC videos_app)
target_include_directories(live_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)

videos_test(tst_mesh_engine live/tst_mesh_engine.cpp live_test_support Qt6::WebSockets)
videos_test(tst_live_panel live/tst_live_panel.cpp live_test_support)
videos_test(tst_live_panel_view ui/tst_live_panel_view.cpp devserver_support live_test_support
            Qt6::Quick Qt6::QuickControls2 Qt6::QuickTest)
set_tests_properties(tst_live_panel_view PROPERTIES RESOURCE_LOCK devserver_media)
