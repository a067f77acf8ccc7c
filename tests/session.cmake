# Tests of this area.
videos_test(tst_session net/tst_session.cpp)
videos_test(tst_rules net/tst_rules.cpp)
