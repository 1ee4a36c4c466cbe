# IS-05 transports, the node controller's IS-05 side and the HTTP APIs.
target_sources(nmos_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../tsansuppressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webapitestenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webtestclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../harness/fakecard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../transport_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmos_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webserver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webrequesthandler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmosconcurrency_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../fakecard_test.cpp
)
target_link_libraries(nmos_tests PRIVATE nmos_fakehw)

# The node over the fake card, for tests, benchmarks and outside test suites.
add_executable(nmos_fakehw_node
  ${CMAKE_CURRENT_LIST_DIR}/../harness/nmos_fakehw_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../harness/fakecard.cpp)
target_link_libraries(nmos_fakehw_node PRIVATE nmos_fakehw vyx_warnings)
