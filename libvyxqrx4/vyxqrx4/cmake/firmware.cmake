# Firmware files: bitfiles and their device tables, the bitfile manager and
# the card's dynamic firmware, Intel-HEX flash images, the main-flash
# programmer and the AXI SPI flash.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4bitfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4bitfiletables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4designnames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4bitfilemanager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4dynamicdevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4mcsfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4axispiflash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4flashprogress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4ovraflashprogram.cpp
)
