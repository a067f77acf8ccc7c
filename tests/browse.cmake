# Tests of cards, feeds, the shell and search.
videos_test(tst_feed_screen net/tst_feed_screen.cpp)
