# Card audio, streaming and colour: colour-space converters and LUTs.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4csc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/audio/qrx4lut.cpp
)
