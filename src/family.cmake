# The family section.
list(APPEND VIDEOS_QML_FILES
    family/VizarezevScreen.qml
    family/FamilyStrip.qml
)
list(APPEND VIDEOS_SOURCES
    family/vizarezev_group.h family/vizarezev_group.cpp
    family/vizarezev_screen.h family/vizarezev_screen.cpp
)
