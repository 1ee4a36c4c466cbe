target_sources(discovery_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qtapp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../fakedns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dnsqueryfuzzinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dnsquery_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dnstxtrecord_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../mdns_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../servicebrowse_test.cpp
  # Qt's DNS lookups run on its own thread pool, which the race detector cannot see into.
  ${PROJECT_SOURCE_DIR}/tests/nmos/tsansuppressions.cpp
)
target_link_libraries(discovery_tests PRIVATE nmos Qt5::Test)
# The bounded random test starts from the fuzz target's seeds.
target_compile_definitions(discovery_tests PRIVATE
  DNSQUERY_FUZZ_CORPUS="${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/dnsquery_fuzz")

vyx_add_fuzz_target(dnsquery_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/dnsanswer_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../dnsqueryfuzzinput.cpp
  LIBS nmos Qt5::Network
  INSTRUMENT nmos
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/dnsquery_fuzz)
