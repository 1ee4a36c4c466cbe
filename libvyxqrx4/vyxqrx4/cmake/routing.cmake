# Signal routing and video payload identifiers.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/routing/qrx4vpid.cpp
)
