# Tests of the suite: the app registry.
videos_test(tst_vesk_registry link/tst_vesk_registry.cpp)
