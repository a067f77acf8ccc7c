# Tests of the playlist sheet and dialog: the controller against a loopback server, and
# both views on the real root.
videos_test(tst_save_to_playlist net/tst_save_to_playlist.cpp Qt6::Quick)
