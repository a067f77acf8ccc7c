# Tests of this area.
videos_test(tst_session net/tst_session.cpp)
videos_test(tst_rules net/tst_rules.cpp)
videos_test(tst_login_screen ui/tst_login_screen.cpp Qt6::Quick)
videos_test(tst_id_range ui/tst_id_range.cpp Qt6::Quick)
# A 401 ends the sign-in the same way from every screen's request.
videos_test(tst_expired_sign_in net/tst_expired_sign_in.cpp)
