# The system's media controls behind one seam: MPRIS on the session bus (Linux), the system
# media transport controls through the Windows layer (Windows), nothing elsewhere.
list(APPEND VIDEOS_SOURCES
    platform/media_controls.h platform/media_controls.cpp
)
if(WIN32)
    list(APPEND VIDEOS_SOURCES platform/media_controls_win.h platform/media_controls_win.cpp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(Qt6 REQUIRED COMPONENTS DBus)
    list(APPEND VIDEOS_SOURCES platform/mpris_service.h platform/mpris_service.cpp)
    list(APPEND VIDEOS_LINK_LIBRARIES Qt6::DBus)
endif()
