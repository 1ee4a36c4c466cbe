# Signal routing and video payload identifiers.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/routing/qrx4vpid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/routing/qrx4routingexpert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/routing/qrx4signalrouter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/routing/qrx4regroute.cpp
)
