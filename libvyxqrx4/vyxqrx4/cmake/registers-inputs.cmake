# The register API's device information, HDMI controls and input detection.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4deviceinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4hdmicontrols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4inputdetection.cpp
)
