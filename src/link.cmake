# The suite: the app registry (and, next, the apps page, self-update, content and profile).
list(APPEND VIDEOS_SOURCES
    link/vesk_app.h link/vesk_app.cpp
    link/vesk_registry.h link/vesk_registry.cpp
    link/vesk_profile.h link/vesk_profile.cpp
    link/vesk_texts.h link/vesk_texts.cpp
    link/vesk_update.h link/vesk_update.cpp
    link/vesk_download.h link/vesk_download.cpp
    link/vesk_platform.h link/vesk_platform.cpp link/vesk_apply_command.h
    link/vesk_updater.h link/vesk_updater.cpp
    link/vesk_suite.h link/vesk_suite.cpp
    link/vesk_apps_page.h link/vesk_apps_page.cpp
)
if(WIN32)
    list(APPEND VIDEOS_SOURCES link/vesk_platform_win.cpp)
endif()
