# The look: theme palette, HUD background and decorations, common components, icons and
# fonts, the controls style.
list(APPEND VIDEOS_QML_FILES)
list(APPEND VIDEOS_SOURCES)
