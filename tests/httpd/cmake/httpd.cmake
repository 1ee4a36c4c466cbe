target_sources(httpd_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtestsupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpd_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdrequest_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpddynamicoutput_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtcpsocket_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfifo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdchunkedreceiver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdprintf_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtext_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdhandler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdthreadpool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdblockpool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdnativedatasource_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfuzzinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfuzz_test.cpp
)
target_link_libraries(httpd_tests PRIVATE httpd)

vyx_add_fuzz_target(httpd_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/httpdrequest_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../httpdfuzzinput.cpp
  LIBS httpd
  INSTRUMENT httpd
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/httpd_fuzz)
