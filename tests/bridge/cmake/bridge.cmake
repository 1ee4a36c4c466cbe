# The card bridge's own rules (start mode, log routing, transmit comparison, MAC and search
# domain texts) and the single-instance guard.
target_sources(bridge_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../instanceguard_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../bridgeapply_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../bridgerecords_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../fsyncprobe.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/storetestdb.cpp
  ${PROJECT_SOURCE_DIR}/tests/nmos/support/loopbackhttpserver.cpp
)
target_compile_definitions(bridge_tests PRIVATE VYX_SIM_CONFIG_DIR="${PROJECT_SOURCE_DIR}/config/sim")
target_link_libraries(bridge_tests PRIVATE vyxnmos_bridge SQLite::SQLite3)
