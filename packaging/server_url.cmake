# The built-in server address: an http(s) origin without a path; a package build must name an
# HTTPS one, since the session cookie only ever travels over HTTPS (or to a loopback host).
# Included by the top CMakeLists.txt; `cmake -DVIDEOS_PACKAGE=.. -DVIDEOS_SERVER_URL=.. -P` runs
# it alone (the test of this rule).
if(VIDEOS_PACKAGE AND NOT VIDEOS_SERVER_URL MATCHES "^https://[^/ ]+$")
  message(FATAL_ERROR "A package build needs VIDEOS_SERVER_URL to be an https:// origin "
                      "without a path (got '${VIDEOS_SERVER_URL}')")
endif()
if(NOT VIDEOS_SERVER_URL MATCHES "^https?://[^/ ]+$")
  message(FATAL_ERROR "VIDEOS_SERVER_URL must be an http(s) origin without a path "
                      "(got '${VIDEOS_SERVER_URL}')")
endif()
