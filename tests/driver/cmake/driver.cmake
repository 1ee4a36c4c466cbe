# Card access: byte buffer, driver records, the simulated driver and cards,
# the Linux stand-in of the system calls and the kernel-driver transport.
target_sources(driver_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4bytebuffer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4messageheader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4registerrecord_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4getregistersmessage_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4setregistersmessage_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4bankselectmessage_test.cpp
)
target_link_libraries(driver_tests PRIVATE vyxqrx4 qrx4sim)
add_dependencies(driver_tests qrx4sim-ctl)
target_compile_definitions(driver_tests PRIVATE QRX4SIM_CTL_PATH="$<TARGET_FILE:qrx4sim-ctl>")
target_sources(driver_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4simcard_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4simdriver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4windriverinterface_test.cpp
)
target_sources(driver_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4driverinterface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4simctl_test.cpp
)
target_compile_definitions(driver_tests PRIVATE QRX4SIM_SHIPPED_CONFIG="${PROJECT_SOURCE_DIR}/config/sim/ovra-ip.json")
# The viewer stand-in of the base tests reads the shared debug log.
target_sources(driver_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4driverlog_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
# Streaming records, the AutoCirculate, DMA and mapping requests, stream
# ownership and remote devices.
target_sources(driver_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4autocirculaterequests_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4dmarequests_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4streamownership_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4remotedevice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4autocirculatemessages_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4statusrecords_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4streamingtexts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4framememoryauditor_test.cpp
)
