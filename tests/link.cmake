# Tests of the suite: the app registry, the shared profile, the suite texts, self-update,
# versioned content.
videos_test(tst_vesk_fetch link/tst_vesk_fetch.cpp)
videos_test(tst_vesk_registry link/tst_vesk_registry.cpp)
videos_test(tst_vesk_profile link/tst_vesk_profile.cpp)
videos_test(tst_vesk_update link/tst_vesk_update.cpp)
videos_test(tst_vesk_download link/tst_vesk_download.cpp)
videos_test(tst_vesk_texts link/tst_vesk_texts.cpp)
videos_test(tst_vesk_updater link/tst_vesk_updater.cpp)
videos_test(tst_vesk_apps_page link/tst_vesk_apps_page.cpp)
videos_test(tst_vesk_help link/tst_vesk_help.cpp)
videos_test(tst_help_page_view ui/tst_help_page_view.cpp Qt6::Quick)
videos_test(tst_vesk_apps_page_view ui/tst_vesk_apps_page_view.cpp Qt6::Quick)
videos_test(tst_vesk_content link/tst_vesk_content.cpp)
# The suite's downloads against the local suite server: content, packages, tampered packages.
videos_test(tst_vesk_local_server link/tst_vesk_local_server.cpp devserver_support)
videos_test(tst_vesk_places link/tst_vesk_places.cpp)
videos_test(tst_places_view ui/tst_places_view.cpp Qt6::Quick)
