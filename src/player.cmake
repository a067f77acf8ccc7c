# The player box: the file player's views (the media library's player drawn by our own video
# item, its controls, the run's one player kept by `NowPlaying`, the screen kept awake while
# it plays) or the panel that opens an outside site.
find_package(Qt6 REQUIRED COMPONENTS DBus ShaderTools)

list(APPEND VIDEOS_QML_FILES
    components/FilePlayer.qml
    components/PlayerSurface.qml
    components/ScrubBar.qml
    components/PlayerBox.qml
    components/OpenExternalPanel.qml
)
list(APPEND VIDEOS_SOURCES
    components/media_types.h components/media_types.cpp
    components/video_converter.h components/video_converter.cpp
    components/video_node.h components/video_node.cpp
    components/video_item.h components/video_item.cpp
    components/now_playing.h components/now_playing.cpp
    components/player_box.h components/player_box.cpp
    platform/screen_awake.h platform/screen_awake.cpp
)
# The video node uploads the planes through the scene graph's rendering interface, which
# Qt 6.4 keeps among its private headers.
list(APPEND VIDEOS_LINK_LIBRARIES Qt6::DBus Qt6::GuiPrivate)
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
