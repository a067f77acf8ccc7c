# Tests of the live engines.
videos_test(tst_mesh_engine live/tst_mesh_engine.cpp Qt6::WebSockets)
videos_test(tst_live_panel live/tst_live_panel.cpp)
# The mesh engine on GStreamer between a host and three viewers, signalled through the
# local suite server.
videos_test(tst_mesh_media live/tst_mesh_media.cpp devserver_support Qt6::WebSockets)
set_tests_properties(tst_mesh_media PROPERTIES TIMEOUT 600 RESOURCE_LOCK devserver_media)
