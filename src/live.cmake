# Live streams: the engines and their media (the ticket is a record of the API).
pkg_check_modules(GST_WEBRTC REQUIRED IMPORTED_TARGET gstreamer-webrtc-1.0 gstreamer-sdp-1.0)
list(APPEND VIDEOS_SOURCES
    live/live_engine.h live/live_engine.cpp
    live/mesh_media.h
    live/candidate_json.h live/candidate_json.cpp
    live/peer_allowance.h live/peer_allowance.cpp
    live/mesh_engine.h live/mesh_engine.cpp
    live/capture_source.h live/capture_source.cpp
    live/gst_mesh_media.h live/gst_mesh_media.cpp
    live/sfu/sfu_signal.h live/sfu/sfu_signal.cpp
    live/sfu/track_queue.h
    live/sfu/sfu_room.h live/sfu/sfu_room.cpp
    live/sfu_engine.h live/sfu_engine.cpp
    live/live_settings.h live/live_settings.cpp
    live/live_engines.h live/live_engines.cpp
    live/live_panel.h live/live_panel.cpp
)
list(APPEND VIDEOS_QML_FILES
    live/LivePanel.qml
)
# The LiveKit signalling messages, generated from our own description of them; only
# sfu_signal.cpp sees the generated types.
find_package(Protobuf REQUIRED)
add_library(videos_sfu_wire STATIC live/sfu/sfu_signal.proto)
set_target_properties(videos_sfu_wire PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
protobuf_generate(TARGET videos_sfu_wire LANGUAGE cpp)
target_link_libraries(videos_sfu_wire PUBLIC protobuf::libprotobuf-lite)
target_include_directories(videos_sfu_wire PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
list(APPEND VIDEOS_LINK_LIBRARIES Qt6::WebSockets PkgConfig::GST_WEBRTC videos_sfu_wire)
