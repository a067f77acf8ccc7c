# The media pipeline, a library of its own below the UI: GStreamer's start, playbin into an
# appsink, decoded frames handed to a `VideoSink`, and the file player's rules. It needs
# neither Qt Quick nor the rest of the app, so a process that only plays loads only this.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)

add_library(videos_media SHARED
    media/media_export.h
    media/media_instance.h
    media/media_framework.h media/media_framework.cpp
    media/video_frame.h media/video_frame.cpp
    media/video_sink.h media/video_sink.cpp
    media/gst_video_frame.h media/gst_video_frame.cpp
    media/appsink_bridge.h media/appsink_bridge.cpp
    media/gst_media.h media/gst_media.cpp
    media/file_player.h media/file_player.cpp
)
set_target_properties(videos_media PROPERTIES AUTOMOC ON)
target_compile_definitions(videos_media PRIVATE VIDEOS_MEDIA_LIBRARY)
target_include_directories(videos_media PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(videos_media PUBLIC Qt6::Core PkgConfig::GST)
# The app's QML module registers its types from these (components/media_types.h).
qt_extract_metatypes(videos_media)
