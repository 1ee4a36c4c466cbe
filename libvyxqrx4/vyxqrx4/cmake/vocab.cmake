# Video, channel and routing vocabulary, raster descriptor, row packing, HDR, RP188,
# the byte buffer and small text utilities; the definition headers the card object
# shares with the areas. A library of its own below vyxqrx4: the ancillary
# data library packs rows into byte buffers with it, and the SDK links both.
add_library(qrx4vocab STATIC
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
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4bytebuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/vocab/qrx4printuwords.cpp
)
target_include_directories(qrx4vocab PUBLIC ${PROJECT_SOURCE_DIR}/libvyxqrx4)
target_link_libraries(qrx4vocab PRIVATE vyxbase vyx_warnings)
target_link_libraries(vyxqrx4 PUBLIC qrx4vocab)
