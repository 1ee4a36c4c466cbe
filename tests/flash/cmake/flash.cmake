# Firmware files: bitfiles and device tables, the bitfile manager, dynamic
# bitstream loading on the simulated card, Intel-HEX images. Every file they
# read is made by the tests in a temporary folder.
target_sources(flash_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../flashfixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../bitfilebytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4bitfile_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4bitfiletables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4bitfilemanager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4dynamicdevice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4mcsfile_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_link_libraries(flash_tests PRIVATE vyxqrx4 qrx4sim)
