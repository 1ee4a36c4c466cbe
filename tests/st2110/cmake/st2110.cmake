# The microcontroller mailbox and command channel, the ST 2110 records and
# configuration object, against the simulated IP card.
target_sources(st2110_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4ipv4text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4registermailbox_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4mcuchannel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4st2110settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4simmcu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4sdprate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4st2110transmit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4st2110writefailure_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4st2110sdpwriter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4st2110sdpparser_test.cpp
)
target_include_directories(st2110_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(st2110_tests PRIVATE vyxqrx4 qrx4sim)
add_dependencies(st2110_tests qrx4sim-ctl)
target_compile_definitions(st2110_tests PRIVATE QRX4SIM_CTL_PATH="$<TARGET_FILE:qrx4sim-ctl>")
target_compile_definitions(st2110_tests PRIVATE QRX4SIM_SHIPPED_CONFIG="${PROJECT_SOURCE_DIR}/config/sim/ovra-ip.json")
