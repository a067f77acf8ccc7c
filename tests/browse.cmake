# Tests of cards, feeds, the shell, search, channels, the library's lists and notifications.
videos_test(tst_feed_screen net/tst_feed_screen.cpp)
videos_test(tst_channel_screen net/tst_channel_screen.cpp)
videos_test(tst_video_lists net/tst_video_lists.cpp)
videos_test(tst_image_cache net/tst_image_cache.cpp)
videos_test(tst_shell_live ui/tst_shell_live.cpp devserver_support Qt6::Quick Qt6::QuickControls2)
set_tests_properties(tst_shell_live PROPERTIES RESOURCE_LOCK devserver_media)
videos_test(tst_keyboard_walk ui/tst_keyboard_walk.cpp devserver_support Qt6::Quick Qt6::QuickControls2)
set_tests_properties(tst_keyboard_walk PROPERTIES RESOURCE_LOCK devserver_media)
