# Signal routing: the routing expert's tables and shared instance, route-ROM
# and widget lookups, the crosspoint register table and decoders, and the
# card's routing operations over the simulated card's access log.
target_sources(routing_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../routingexpert_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../signalrouter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../xpttable_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../xptdecoders_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../connections_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../routingsets_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_link_libraries(routing_tests PRIVATE vyxqrx4 qrx4sim)
