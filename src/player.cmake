# The player box: the file player (GStreamer playbin into our own video item, its controls,
# the screen kept awake while it plays) or the panel that opens an outside site.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
find_package(Qt6 REQUIRED COMPONENTS DBus ShaderTools)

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
    components/video_frame.h components/video_frame.cpp
    components/video_converter.h components/video_converter.cpp
    components/video_sink.h components/video_sink.cpp
    components/video_node.h components/video_node.cpp
    components/video_item.h components/video_item.cpp
    components/gst_video_frame.h components/gst_video_frame.cpp
    components/appsink_bridge.h components/appsink_bridge.cpp
    components/gst_media.h components/gst_media.cpp
    components/file_player.h components/file_player.cpp
    components/now_playing.h components/now_playing.cpp
    components/player_box.h components/player_box.cpp
    platform/screen_awake.h platform/screen_awake.cpp
)
# The video node uploads the planes through the scene graph's rendering interface, which
# Qt 6.4 keeps among its private headers.
list(APPEND VIDEOS_LINK_LIBRARIES PkgConfig::GST Qt6::DBus Qt6::GuiPrivate)
qt_add_shaders(videos_app "videos_video_shaders"
    BATCHABLE
    PREFIX /videos/shaders
    BASE components/shaders
    FILES
        components/shaders/video.vert
        components/shaders/video_i420.frag
        components/shaders/video_nv12.frag
        components/shaders/video_rgb.frag
)
