# Video, channel and routing vocabulary, raster descriptor, row packing, HDR, RP188 and small text utilities.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4textpair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4videoutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4videoformatfromparts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4formatdescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4smptelinenumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4channelutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4routingutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4rowpacking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4serialnumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4urldecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4hdrutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4rp188.cpp
)
