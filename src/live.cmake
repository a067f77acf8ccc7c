# Live streams: the ticket, the engines and their media.
pkg_check_modules(GST_WEBRTC REQUIRED IMPORTED_TARGET gstreamer-webrtc-1.0 gstreamer-sdp-1.0)
list(APPEND VIDEOS_SOURCES
    live/live_ticket.h live/live_ticket.cpp
    live/live_engine.h live/live_engine.cpp
    live/mesh_media.h
    live/mesh_engine.h live/mesh_engine.cpp
    live/capture_source.h live/capture_source.cpp
    live/gst_mesh_media.h live/gst_mesh_media.cpp
    live/live_settings.h live/live_settings.cpp
    live/live_engines.h live/live_engines.cpp
    live/live_panel.h live/live_panel.cpp
)
list(APPEND VIDEOS_QML_FILES
    live/LivePanel.qml
)
list(APPEND VIDEOS_LINK_LIBRARIES Qt6::WebSockets PkgConfig::GST_WEBRTC)
