# The main-flash programmer and the AXI SPI flash, against the simulated
# card's flash; the installed bitfile's header read from that flash, and
# the bitstream control requests.
target_sources(flash_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4ovraflashprogram_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4axispiflash_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4flashinformation_test.cpp
)
