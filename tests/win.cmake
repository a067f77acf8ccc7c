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

# The Qt side of the Windows wiring (the runner, the `Q_OS_WIN` branches, the files ending in
# `_win.cpp`) needs Qt for Windows to build; checking it with mingw-w64 against the Qt headers
# at hand still turns a change that breaks it red. Syntax and types only, nothing is linked.
# The Qt-free layer under src/platform/win is built and run by tst_win_layer above.
file(GLOB_RECURSE VIDEOS_QT_SIDE_CANDIDATES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/runner/*.cpp)
list(FILTER VIDEOS_QT_SIDE_CANDIDATES EXCLUDE REGEX "/src/platform/win/")
set(VIDEOS_QT_SIDE_SOURCES)
foreach(source IN LISTS VIDEOS_QT_SIDE_CANDIDATES)
    file(STRINGS ${source} windows_lines REGEX "Q_OS_WIN|_WIN32" LIMIT_COUNT 1)
    if(windows_lines OR source MATCHES "(_win\\.cpp|/runner/win/[^/]+\\.cpp)$")
        list(APPEND VIDEOS_QT_SIDE_SOURCES ${source})
    endif()
endforeach()
# The headers the app is built with, less the Linux ones: mkspecs and the system folder,
# which goes after mingw's own so only what mingw lacks (nlohmann) is taken from it.
set(VIDEOS_QT_SIDE_INCLUDES)
foreach(target Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick Qt6::QuickControls2
               QCoro6::Core QCoro6::Network)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND VIDEOS_QT_SIDE_INCLUDES ${dirs})
endforeach()
list(FILTER VIDEOS_QT_SIDE_INCLUDES EXCLUDE REGEX "/mkspecs/|^/usr/include/?$")
list(REMOVE_DUPLICATES VIDEOS_QT_SIDE_INCLUDES)
list(TRANSFORM VIDEOS_QT_SIDE_INCLUDES PREPEND -isystem)
# One test per file: they run side by side, and a red one names its file.
foreach(source IN LISTS VIDEOS_QT_SIDE_SOURCES)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    string(REGEX REPLACE "[/.]" "_" name "${name}")
    add_test(NAME win_qt_side_${name}
             COMMAND ${VIDEOS_MINGW_CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror
                     -DUNICODE -D_UNICODE -DNOMINMAX
                     -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/runner
                     -I${PROJECT_BINARY_DIR}/src/generated
                     ${VIDEOS_QT_SIDE_INCLUDES} -idirafter /usr/include ${source})
endforeach()
