# The register expert's register tables, checked on a registry of each suite's own.
target_sources(regexpert_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtablebasic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtableanc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtableaudio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtablecolour_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtablehdmi_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtablemixer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtabletimecode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4regtablevirtual_test.cpp
)
