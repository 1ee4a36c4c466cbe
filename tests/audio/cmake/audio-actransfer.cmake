# AutoCirculate transfers over the simulated driver's rings and frame memory;
# the ST 2110 playout-to-capture loop also runs under the label anc.
target_sources(audio_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../actransfer_test.cpp
)
target_link_libraries(audio_tests PRIVATE vyxanc)
add_test(NAME audio_tests.ACTransferLoop COMMAND audio_tests --gtest_filter=*/ACTransferLoop*)
set_tests_properties(audio_tests.ACTransferLoop PROPERTIES LABELS anc)
