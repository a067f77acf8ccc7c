# Tests of the live engines, their media and the live panel.
# Stand-ins for an engine and for the WebRTC stack, shared by the live tests.
add_library(live_test_support STATIC
    support/fake_live_engine.h support/fake_live_engine.cpp support/fake_mesh_media.h)
target_link_libraries(live_test_support PUBLIC videos_app)
target_include_directories(live_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)

videos_test(tst_mesh_engine live/tst_mesh_engine.cpp live_test_support Qt6::WebSockets)
videos_test(tst_live_panel live/tst_live_panel.cpp live_test_support)
videos_test(tst_stream_watchdog live/tst_stream_watchdog.cpp live_test_support)
videos_test(tst_sfu_signal live/tst_sfu_signal.cpp)
videos_test(tst_sfu_engine live/tst_sfu_engine.cpp live_test_support Qt6::WebSockets)
videos_test(tst_live_panel_view ui/tst_live_panel_view.cpp devserver_support live_test_support
            Qt6::Quick Qt6::QuickControls2 Qt6::QuickTest)
set_tests_properties(tst_live_panel_view PROPERTIES RESOURCE_LOCK devserver_media)
# The mesh engine on GStreamer between a host and three viewers, signalled through the
# local suite server.
videos_test(tst_mesh_media live/tst_mesh_media.cpp devserver_support live_test_support
            Qt6::WebSockets)
set_tests_properties(tst_mesh_media PROPERTIES TIMEOUT 600 RESOURCE_LOCK devserver_media)

include(${CMAKE_CURRENT_LIST_DIR}/live_peer.cmake)

# Live streams between the app and Chromium (playwright-core from tests/package.json), in a
# network namespace of their own: skipped (77) where one cannot be made.
add_test(NAME interop_live
    COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/live/interop/interop.test.mjs)
set_tests_properties(interop_live PROPERTIES
    TIMEOUT 300
    SKIP_RETURN_CODE 77
    RESOURCE_LOCK devserver_media
    ENVIRONMENT "VIDEOS_DEVSERVER=$<TARGET_FILE:videos-devserver>;VIDEOS_DEVSERVER_MEDIA_CACHE=${CMAKE_BINARY_DIR}/devserver-media;LIVE_PEER=$<TARGET_FILE:live_peer>;DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_CURRENT_BINARY_DIR}/no-session-bus")

# Live streams through a LiveKit-protocol media server: the stand-in (tests/live/sfu/standin,
# its npm packages installed by tools/install-deps) with livekit-client in Chromium, in a
# network namespace of their own: skipped (77) where one cannot be made.
add_test(NAME sfu_live
    COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/live/sfu/sfu.test.mjs)
set_tests_properties(sfu_live PROPERTIES
    TIMEOUT 400
    SKIP_RETURN_CODE 77
    RESOURCE_LOCK devserver_media
    ENVIRONMENT "VIDEOS_DEVSERVER=$<TARGET_FILE:videos-devserver>;VIDEOS_DEVSERVER_MEDIA_CACHE=${CMAKE_BINARY_DIR}/devserver-media;LIVE_PEER=$<TARGET_FILE:live_peer>;DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_CURRENT_BINARY_DIR}/no-session-bus")
