# Video, channel and routing vocabulary, raster descriptor, row packing and small text utilities.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4videoutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4formatdescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4smptelinenumber.cpp
)
