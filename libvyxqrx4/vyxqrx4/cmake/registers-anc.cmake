# Ancillary extractors and HDMI auxiliary extractors, with what they share
# with the inserters.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4ancblocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4ancextractor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4auxextractor.cpp
)
