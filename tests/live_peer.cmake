# A headless mesh participant (the app's engine and media) for the browser interop tests
# and the live benchmarks.
if(NOT TARGET live_peer)
    qt_add_executable(live_peer ${CMAKE_CURRENT_LIST_DIR}/live/live_peer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/live/live_peer.h)
    target_link_libraries(live_peer PRIVATE videos_app Qt6::Gui Qt6::Network)
endif()
