# The card object: construction, identity, scanner, capability queries.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/card/qrx4card.cpp
)
