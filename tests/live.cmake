# Tests of the live engines.
videos_test(tst_mesh_engine live/tst_mesh_engine.cpp Qt6::WebSockets)
videos_test(tst_live_panel live/tst_live_panel.cpp)
