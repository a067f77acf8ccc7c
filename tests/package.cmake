# The built-in server address rule, one configure check per case.
foreach(case "OFF;http://127.0.0.1:8480;pass" "ON;https://videos.example;pass"
             "ON;http://videos.example;fail" "ON;https://videos.example/;fail"
             "OFF;http://x/api;fail")
    list(GET case 0 package)
    list(GET case 1 url)
    list(GET case 2 expect)
    string(MAKE_C_IDENTIFIER "${package}_${url}" id)
    add_test(NAME package_server_url_${id}
        COMMAND ${CMAKE_COMMAND} -DVIDEOS_PACKAGE=${package} -DVIDEOS_SERVER_URL=${url}
            -P ${PROJECT_SOURCE_DIR}/packaging/server_url.cmake)
    if(expect STREQUAL "fail")
        set_tests_properties(package_server_url_${id} PROPERTIES WILL_FAIL TRUE)
    endif()
endforeach()

# The .deb built, unpacked and started (not under the sanitizers: the installed program
# would need their run-time).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT VIDEOS_SANITIZE)
    add_test(NAME package_deb
        COMMAND dbus-run-session -- bash ${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh
            ${CMAKE_BINARY_DIR} ${VIDEOS_APP_ID})
    set_tests_properties(package_deb PROPERTIES TIMEOUT 600 RESOURCE_LOCK devserver_media
        ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=")
endif()
