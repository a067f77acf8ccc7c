# The file player: GStreamer playbin into a QVideoSink, its controls, and keeping the
# screen awake while it plays.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
find_package(Qt6 REQUIRED COMPONENTS Multimedia DBus)

list(APPEND VIDEOS_QML_FILES
    components/FilePlayer.qml
    components/PlayerSurface.qml
    components/ScrubBar.qml
)
list(APPEND VIDEOS_SOURCES
    components/media_instance.h
    components/gst_media.h components/gst_media.cpp
    components/file_player.h components/file_player.cpp
    platform/screen_awake.h platform/screen_awake.cpp
)
list(APPEND VIDEOS_LINK_LIBRARIES PkgConfig::GST Qt6::DBus)
# QVideoSink is part of the controller's interface.
target_link_libraries(videos_app PUBLIC Qt6::Multimedia)
