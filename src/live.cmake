# Live streams: the ticket, the engines and their media.
list(APPEND VIDEOS_SOURCES
    live/live_ticket.h live/live_ticket.cpp
    live/live_engine.h live/live_engine.cpp
    live/mesh_media.h
    live/mesh_engine.h live/mesh_engine.cpp
    live/live_panel.h live/live_panel.cpp
)
list(APPEND VIDEOS_QML_FILES
    live/LivePanel.qml
)
list(APPEND VIDEOS_LINK_LIBRARIES Qt6::WebSockets)
