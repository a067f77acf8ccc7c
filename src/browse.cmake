# Cards, feeds, the home shell and search.
list(APPEND VIDEOS_QML_FILES)
list(APPEND VIDEOS_SOURCES)
