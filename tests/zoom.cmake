# Tests of magnifying the window: the arithmetic alone, and the app in a real window.
videos_test(tst_zoom_state unit/tst_zoom_state.cpp)
videos_test(tst_zoom_window ui/tst_zoom_window.cpp devserver_support Qt6::Quick Qt6::QuickControls2)
# A real window on the test display: key shortcuts need an active window.
get_test_property(tst_zoom_window ENVIRONMENT zoom_window_environment)
list(REMOVE_ITEM zoom_window_environment "QT_QPA_PLATFORM=offscreen")
set_tests_properties(tst_zoom_window PROPERTIES RESOURCE_LOCK devserver_media
    ENVIRONMENT "${zoom_window_environment};QT_QPA_PLATFORM=xcb")
