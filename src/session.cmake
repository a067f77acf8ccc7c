# Session, sign-in and the rules acceptance.
list(APPEND VIDEOS_QML_FILES
    screens/LoginScreen.qml
    legal/RulesScreen.qml
)
list(APPEND VIDEOS_SOURCES
    store/token_store.h store/token_store.cpp
    store/session.h store/session.cpp
    screens/login_screen.h screens/login_screen.cpp
    legal/browser_launcher.h legal/browser_launcher.cpp
    legal/vesk_legal.h legal/vesk_legal.cpp
    legal/rules_screen.h legal/rules_screen.cpp
)
# Windows keeps the token with the user's data protection (the Windows layer); elsewhere the
# Secret Service through QtKeychain.
if(NOT WIN32)
    find_package(Qt6Keychain REQUIRED)
    list(APPEND VIDEOS_LINK_LIBRARIES Qt6Keychain::Qt6Keychain)
endif()
