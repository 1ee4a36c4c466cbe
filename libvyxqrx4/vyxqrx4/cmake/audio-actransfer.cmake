# AutoCirculate transfer: one frame with its audio, ancillary data and time codes.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4autocirculatetransfer.cpp
)
