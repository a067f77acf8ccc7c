# Tests of the file player: its rules on scripted media, and real playback against the
# local suite server.
videos_test(tst_file_player unit/tst_file_player.cpp)
videos_test(tst_player_playback net/tst_player_playback.cpp devserver_support)
set_tests_properties(tst_player_playback PROPERTIES RESOURCE_LOCK devserver_media)
# The view's test checks that nothing starts GStreamer on the UI thread.
pkg_check_modules(GST_CHECK REQUIRED IMPORTED_TARGET gstreamer-1.0)
videos_test(tst_player_view ui/tst_player_view.cpp devserver_support Qt6::Quick Qt6::QuickControls2 PkgConfig::GST_CHECK)
set_tests_properties(tst_player_view PROPERTIES RESOURCE_LOCK devserver_media)
# The video item on the GPU scene graph (the shaders, through Mesa on the test display) and
# on the software one (the CPU conversion).
videos_test(tst_video_item ui/tst_video_item.cpp Qt6::Quick PkgConfig::GST_CHECK)
set_property(TEST tst_video_item APPEND PROPERTY ENVIRONMENT "QT_QUICK_BACKEND=software")
add_test(NAME tst_video_item_shaders COMMAND tst_video_item)
get_test_property(tst_video_item ENVIRONMENT video_item_environment)
list(REMOVE_ITEM video_item_environment "QT_QPA_PLATFORM=offscreen" "QT_QUICK_BACKEND=software")
set_tests_properties(tst_video_item_shaders PROPERTIES TIMEOUT 300
    ENVIRONMENT "${video_item_environment};QT_QPA_PLATFORM=xcb;VIDEOS_EXPECT_SHADERS=1")
