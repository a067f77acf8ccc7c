# Tests of the library, playlists and the playlist sheet and dialog: the controllers against
# a loopback server, and the views on the real root.
videos_test(tst_save_to_playlist net/tst_save_to_playlist.cpp Qt6::Quick)
videos_test(tst_playlist_screen net/tst_playlist_screen.cpp Qt6::Quick)
videos_test(tst_library_screen net/tst_library_screen.cpp)
videos_test(tst_library_walk ui/tst_library_walk.cpp devserver_support Qt6::Quick Qt6::QuickControls2)
set_tests_properties(tst_library_walk PROPERTIES RESOURCE_LOCK devserver_media)
