# The ST 2110 ancillary conversion over the simulated IP card; its cases also
# run under the label anc.
target_sources(audio_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../s2110anc_test.cpp)
target_link_libraries(audio_tests PRIVATE vyxanc)
add_test(NAME audio_tests.S2110Anc COMMAND audio_tests --gtest_filter=S2110Anc*:*/S2110Anc*)
set_tests_properties(audio_tests.S2110Anc PROPERTIES LABELS anc)
