# Card audio, streaming and colour: colour-space converters and LUTs; AutoCirculate
# control and status, stream channels and buffers (with the stream buffer record),
# HEVC codec messages, audio systems, mixer and audio output maps.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4csc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4lut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4streambuffermessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4audiomixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4autocirculate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4autocirculatesetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4streamchannels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4hevcmessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4s2110anc.cpp
)
# The ST 2110 ancillary conversion reads and writes packet lists.
target_link_libraries(vyxqrx4 PRIVATE vyxanc)
