# The media controls on D-Bus, against a private session bus of their own: dbus-run-session
# starts one for the test and ends it afterwards.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
find_program(VIDEOS_DBUS_RUN_SESSION dbus-run-session)
if(NOT VIDEOS_DBUS_RUN_SESSION)
    message(WARNING "dbus-run-session not found: the media controls are not tested "
                    "(tools/install-deps installs dbus-daemon)")
    return()
endif()
set(VIDEOS_TEST_LAUNCHER ${VIDEOS_DBUS_RUN_SESSION} --)
videos_test(tst_mpris unit/tst_mpris.cpp Qt6::DBus Qt6::Gui)
unset(VIDEOS_TEST_LAUNCHER)
