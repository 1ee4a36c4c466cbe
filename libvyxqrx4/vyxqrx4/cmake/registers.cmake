# The card's register-level API.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4registertables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4interrupts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4ancinserter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4ancregions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4sdicontrols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4ltc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4vpidregisters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4mixerkeyer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4hdmihdr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4registerlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4videoformat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4framebuffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4quadmodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4vancoutputtiming.cpp
)
