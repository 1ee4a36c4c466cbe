# The register expert's registry, queries, value formatters and decoders, and
# the VPID word; the viewer stand-in of the base tests reads the registry's log lines.
target_sources(regexpert_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4registerexpert_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decoderformatters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decoders_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4vpid_test.cpp
  # value decoders by register group
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodeaudio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodecsc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodechannel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodeglobal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodehdmi_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodeinput_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodeframestore_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodesdi_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4decodestatus_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_link_libraries(regexpert_tests PRIVATE vyxqrx4)
