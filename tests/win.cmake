# The Windows layer, cross-compiled with mingw-w64 on every build (its own CMake project in
# tests/win) and tested under Wine.
find_program(VIDEOS_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT VIDEOS_MINGW_CXX)
    message(WARNING "x86_64-w64-mingw32-g++ not found: the Windows layer is not built or "
                    "tested (tools/install-deps installs it)")
    return()
endif()

include(ExternalProject)
set(VIDEOS_WIN_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(VIDEOS_WIN_CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/tools/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND VIDEOS_WIN_CMAKE_ARGS -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(videos_windows_layer
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/win
    BINARY_DIR ${VIDEOS_WIN_BUILD_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS ${VIDEOS_WIN_CMAKE_ARGS}
    # A handful of files: two jobs keep it from crowding the main build.
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${VIDEOS_WIN_BUILD_DIR} --parallel 2
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD TRUE)

add_test(NAME tst_win_layer
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win/run_under_wine.sh
                 ${VIDEOS_WIN_BUILD_DIR}/tst_win_layer.exe)
set_tests_properties(tst_win_layer PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
