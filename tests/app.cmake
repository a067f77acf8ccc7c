# Tests of the whole app in a real window on the test display (key shortcuts and the mini
# player's own window need one): every screen it can go to, and the mini player's walk.
function(window_test name source)
    videos_test(${name} ${source} devserver_support Qt6::Quick Qt6::QuickControls2)
    get_test_property(${name} ENVIRONMENT environment)
    list(REMOVE_ITEM environment "QT_QPA_PLATFORM=offscreen")
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK devserver_media
        ENVIRONMENT "${environment};QT_QPA_PLATFORM=xcb")
endfunction()
window_test(tst_every_screen ui/tst_every_screen.cpp)
window_test(tst_mini_player_walk ui/tst_mini_player_walk.cpp)
