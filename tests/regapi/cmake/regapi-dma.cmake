# DMA transfers, host buffer locks and frame geometry over the simulated
# driver's frame memory and its "bflk" answers; the anc region transfers also
# run under the label anc (not in the sanitizer builds, which build the
# executables of their own labels only).
target_sources(regapi_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../dma_test.cpp
)
target_link_libraries(regapi_tests PRIVATE vyxanc)
if(NOT VYX_SANITIZE)
  add_test(NAME regapi_tests.DmaAnc COMMAND regapi_tests --gtest_filter=DmaAnc*:*/DmaAnc*)
  set_tests_properties(regapi_tests.DmaAnc PROPERTIES LABELS anc)
endif()
