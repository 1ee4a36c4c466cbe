# DMA transfers, host buffer locks and frame-memory geometry.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4dma.cpp
)
