# Mixer, conversion, HDR metadata, colour-space converters and LUTs.
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../mixerkeyer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../conversion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hdmihdr_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../csc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../lut_test.cpp
)
