# Firmware files and flash: only the bitfile header reader and the SPI flash
# entry points the driver interface calls, both without flash access yet.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4bitfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/firmware/qrx4axispiflash.cpp
)
