# The card's register API over the simulated card's register file, read
# through its ordered access log.
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../simregisterfile_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../fieldaccess_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sdicontrols_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../relays_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../serialsysmon_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ltc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vpidregisters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../interrupts_test.cpp
)
# Video format, frame buffers, frame modes, VANC and output timing, with the
# card's log lines read as a viewer reads them.
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../videoformat_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../framebuffers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../quadmodes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vancoutputtiming_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_link_libraries(regapi_tests PRIVATE vyxqrx4 qrx4sim)
