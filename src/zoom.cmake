# Magnifying the whole window: the arithmetic and the viewer that applies it.
list(APPEND VIDEOS_SOURCES
    app/zoom_state.h app/zoom_state.cpp
    app/zoom_viewer.h app/zoom_viewer.cpp
)
