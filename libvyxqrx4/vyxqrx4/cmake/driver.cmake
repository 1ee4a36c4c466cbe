# Card access: driver interface, the kernel-driver transport and the tagged
# driver records. On Linux the transport's system calls are our
# own layer over the simulated driver (qrx4sim).
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/qrx4registerrecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4messageheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4messagetrailer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4virtualdatamessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4bitstreammessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4bufferlockmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4streamchannelmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4getregistersmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4setregistersmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4bankselectmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/qrx4driverinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/qrx4flashinformation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/win/qrx4windriverinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/linux/qrx4winapi.cpp
)
# The simulator stands in for the kernel driver: the SDK's users never see it.
target_link_libraries(vyxqrx4 PRIVATE qrx4sim)
target_compile_definitions(vyxqrx4 PRIVATE QRX4_SYSTEM_API_HEADER="vyxqrx4/src/linux/qrx4winapi.h")
# Streaming records: AutoCirculate command block, status, frame stamp and
# transfer records with their time-code arrays; HDMI and SDI status records.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4autocirculatecommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4autocirculatestatusmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4framestampmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4transferstatusmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4autocirculatetransfermessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4hdmioutputstatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/records/qrx4sdistatistics.cpp
)
# Stream ownership, remote devices and the transport's transfer, streaming
# and mapping requests.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/qrx4driverinterfaceownership.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/qrx4driverinterfaceremote.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/win/qrx4windriverstreaming.cpp
)
