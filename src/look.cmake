# The look: theme palette, HUD background and decorations, common components, icons and
# fonts, the controls style.
set_source_files_properties(components/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND VIDEOS_QML_FILES
    components/Theme.qml
    components/Icon.qml
)
list(APPEND VIDEOS_SOURCES)
# The icon font ships inside the application.
qt_add_resources(videos_app "videos_fonts"
    PREFIX /fonts
    BASE /usr/share/fonts/truetype/material-design-icons-iconfont
    FILES /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
)
