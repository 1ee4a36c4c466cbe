# Card access: driver interface, the kernel-driver transport, the byte buffer
# and the tagged driver records. On Linux the transport's system calls are our
# own layer over the simulated driver (qrx4sim).
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4bytebuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4registerrecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4messageheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4messagetrailer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4virtualdatamessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4bitstreammessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4bufferlockmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4streamchannelmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4getregistersmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4setregistersmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4bankselectmessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/qrx4driverinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/win/qrx4windriverinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/linux/qrx4winapi.cpp
)
target_link_libraries(vyxqrx4 PUBLIC qrx4sim)
