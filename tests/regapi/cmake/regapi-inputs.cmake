# Device information and the main-flash call, HDMI controls and input
# detection; the flash call writes bitfiles made by the flash tests' helpers
# and reads its failures from the debug log.
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../deviceinfo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hdmicontrols_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../inputdetection_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/flash/flashfixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/flash/bitfilebytes.cpp
)
