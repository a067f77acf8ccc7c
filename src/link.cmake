# The suite: the app registry, the shared profile, self-update, versioned content, the apps
# button and page, help, placements.
list(APPEND VIDEOS_SOURCES
    link/vesk_app.h link/vesk_app.cpp
    link/vesk_registry.h link/vesk_registry.cpp
    link/vesk_profile.h link/vesk_profile.cpp
    link/vesk_texts.h link/vesk_texts.cpp
    link/vesk_update.h link/vesk_update.cpp
    link/vesk_download.h link/vesk_download.cpp
    link/vesk_platform.h link/vesk_platform.cpp link/vesk_apply_command.h
    link/vesk_updater.h link/vesk_updater.cpp
    link/vesk_content.h link/vesk_content.cpp
    link/vesk_suite.h link/vesk_suite.cpp
    link/vesk_apps_page.h link/vesk_apps_page.cpp
    link/vesk_apps_button.h link/vesk_apps_button.cpp
    link/vesk_help.h link/vesk_help.cpp
    link/vesk_help_page.h link/vesk_help_page.cpp
    link/vesk_help_button.h link/vesk_help_button.cpp
    link/vesk_places.h link/vesk_places.cpp
    link/vesk_fetch.h link/vesk_fetch.cpp
)
list(APPEND VIDEOS_QML_FILES
    link/VeskAppsButton.qml
    link/VeskAppsPage.qml
    link/VeskSectionHeader.qml
    link/VeskHelpButton.qml
    link/VeskHelpPage.qml
    link/PlaceStrip.qml
    link/PlacePopup.qml
    link/PlaceItem.qml
    link/PlaceButton.qml
    link/PlaceCountdown.qml
)
if(WIN32)
    list(APPEND VIDEOS_SOURCES link/vesk_platform_win.cpp)
endif()
