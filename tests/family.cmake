# Tests of the family section.
videos_test(tst_vizarezev net/tst_vizarezev.cpp)
