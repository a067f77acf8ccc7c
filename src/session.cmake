# Session, sign-in and the rules acceptance.
list(APPEND VIDEOS_QML_FILES)
list(APPEND VIDEOS_SOURCES)
