target_sources(discovery_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qtapp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../fakedns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dnsquery_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../mdns_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../servicebrowse_test.cpp
  # Qt's DNS lookups run on its own thread pool, which the race detector cannot see into.
  ${PROJECT_SOURCE_DIR}/tests/nmos/tsansuppressions.cpp
)
target_link_libraries(discovery_tests PRIVATE nmos Qt5::Test)
