# Tests of the creator tools.
# The studio and the go-live screen against loopback servers and the local suite server,
# and the creator screens in a real window.
videos_test(tst_studio_screen net/tst_studio_screen.cpp devserver_support Qt6::Quick)
videos_test(tst_go_live_screen net/tst_go_live_screen.cpp devserver_support)
videos_test(tst_creator_view ui/tst_creator_view.cpp devserver_support Qt6::Quick Qt6::QuickControls2)
set_tests_properties(tst_studio_screen tst_go_live_screen tst_creator_view
    PROPERTIES RESOURCE_LOCK devserver_media)
# The upload screen: what it sends (loopback), and its flows against the local suite server.
videos_test(tst_upload_screen net/tst_upload_screen.cpp devserver_support)
set_tests_properties(tst_upload_screen PROPERTIES RESOURCE_LOCK devserver_media)
