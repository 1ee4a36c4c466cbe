target_sources(httpd_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtestsupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpd_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdrequest_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpddynamicoutput_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtcpsocket_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfifo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdchunkedreceiver_test.cpp
)
target_link_libraries(httpd_tests PRIVATE httpd)
