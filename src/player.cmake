# The player box: the file player (GStreamer playbin into a QVideoSink, its controls, the
# screen kept awake while it plays) or the panel that opens an outside site.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
find_package(Qt6 REQUIRED COMPONENTS Multimedia DBus)

list(APPEND VIDEOS_QML_FILES
    components/FilePlayer.qml
    components/PlayerSurface.qml
    components/ScrubBar.qml
    components/PlayerBox.qml
    components/OpenExternalPanel.qml
)
list(APPEND VIDEOS_SOURCES
    components/media_instance.h
    components/media_framework.h components/media_framework.cpp
    components/gst_media.h components/gst_media.cpp
    components/file_player.h components/file_player.cpp
    components/player_box.h components/player_box.cpp
    platform/screen_awake.h platform/screen_awake.cpp
)
list(APPEND VIDEOS_LINK_LIBRARIES PkgConfig::GST Qt6::DBus)
# QVideoSink is part of the controller's interface.
target_link_libraries(videos_app PUBLIC Qt6::Multimedia)
