# Ancillary extractors and inserters, their regions in a frame, and the HDMI
# auxiliary extractors.
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../ancinserter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancextractor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancregions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../auxextractor_test.cpp
)
