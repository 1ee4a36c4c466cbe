# DMA transfers, host buffer locks and frame geometry over the simulated
# driver's frame memory and its "bflk" answers.
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../dma_test.cpp
)
