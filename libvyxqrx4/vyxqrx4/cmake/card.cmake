# The card object: construction, identity, capability queries, the device scanner.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/card/qrx4card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/card/qrx4cardcapabilities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/card/qrx4featurequeries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/card/qrx4supportedvaluesets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/card/qrx4devicescanner.cpp
)
