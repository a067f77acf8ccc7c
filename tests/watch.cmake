# The watch page: its flows against the local suite server, the comments list, and the
# choice of player.
videos_test(tst_watch_screen net/tst_watch_screen.cpp devserver_support)
set_tests_properties(tst_watch_screen PROPERTIES RESOURCE_LOCK devserver_media)
videos_test(tst_comment_list unit/tst_comment_list.cpp)
videos_test(tst_player_box unit/tst_player_box.cpp)
videos_test(tst_watch_view ui/tst_watch_view.cpp devserver_support Qt6::Quick Qt6::QuickControls2)
set_tests_properties(tst_watch_view PROPERTIES RESOURCE_LOCK devserver_media)
