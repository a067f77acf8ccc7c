# The look: theme palette, HUD background and decorations, common components, icons and
# fonts, the controls style.
set_source_files_properties(components/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND VIDEOS_QML_FILES
    components/Theme.qml
    components/Icon.qml
    components/HudBackground.qml
    components/SoftShadows.qml
    components/NeonGlow.qml
    components/TextGlow.qml
    components/TextGlowCopy.qml
    components/GlowText.qml
    components/HudPanel.qml
    components/SectionCard.qml
    components/StatCard.qml
    components/EmptyState.qml
    components/FailureState.qml
    components/AiBadge.qml
    components/AiTick.qml
    components/MessageBar.qml
    components/BackShortcut.qml
    components/FocusRing.qml
    components/SheetBackground.qml
    components/ConfirmDialog.qml
    components/SignOutDialog.qml
)
list(APPEND VIDEOS_SOURCES
    app/look.h app/look.cpp
    components/hud_colors.h
    components/hud_background_painter.h components/hud_background_painter.cpp
    components/hud_panel_painter.h components/hud_panel_painter.cpp
)
# The soft shadows' and the rounded pictures' shaders, compiled at build time.
find_package(Qt6 REQUIRED COMPONENTS ShaderTools)
qt_add_shaders(videos_app "videos_look_shaders"
    PREFIX /videos/shaders
    BASE components/shaders
    FILES components/shaders/soft_shadow.frag components/shaders/rounded_image.frag
)
# The controls style, its own QML module "Hud".
add_subdirectory(style)
list(APPEND VIDEOS_LINK_LIBRARIES videos_hud)
# The icon font ships inside the application.
qt_add_resources(videos_app "videos_fonts"
    PREFIX /fonts
    BASE /usr/share/fonts/truetype/material-design-icons-iconfont
    FILES /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
)
