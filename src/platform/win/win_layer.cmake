# The Qt-free Windows layer: plain C++20 and Win32. The app adds it on Windows; the cross
# build under tests/win compiles and tests it with mingw-w64 on every test run.
set(VIDEOS_WIN_LAYER_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VIDEOS_WIN_LAYER_SOURCES
    ${VIDEOS_WIN_LAYER_DIR}/../platform_rules.h
    ${VIDEOS_WIN_LAYER_DIR}/win_text.h ${VIDEOS_WIN_LAYER_DIR}/win_text.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_arguments.h ${VIDEOS_WIN_LAYER_DIR}/win_arguments.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_console.h ${VIDEOS_WIN_LAYER_DIR}/win_console.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_com.h
    ${VIDEOS_WIN_LAYER_DIR}/win_window.h ${VIDEOS_WIN_LAYER_DIR}/win_window.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_dpapi.h ${VIDEOS_WIN_LAYER_DIR}/win_dpapi.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_process.h ${VIDEOS_WIN_LAYER_DIR}/win_process.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_gstreamer.h ${VIDEOS_WIN_LAYER_DIR}/win_gstreamer.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_media_controls.h ${VIDEOS_WIN_LAYER_DIR}/win_media_controls.cpp
    ${VIDEOS_WIN_LAYER_DIR}/win_media_abi.h
)
set(VIDEOS_WIN_LAYER_LIBRARIES shell32 dwmapi crypt32 ole32 advapi32 user32 gdi32 runtimeobject)
