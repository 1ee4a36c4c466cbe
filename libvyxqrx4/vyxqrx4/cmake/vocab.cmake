# Video, channel and routing vocabulary, raster descriptor, row packing and small text utilities.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4textpair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4videoutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4videoformatfromparts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4formatdescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4smptelinenumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4channelutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4routingutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4rowpacking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4serialnumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4urldecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4hdrutils.cpp
)
