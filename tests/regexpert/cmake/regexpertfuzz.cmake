# The register value decoders and the VPID word: a libFuzzer target (clang ASan builds)
# and the same checks on its seeds and variants of them in every build.
vyx_add_fuzz_feed(regexpert_fuzz TESTS regexpert_tests
  TEST ${CMAKE_CURRENT_LIST_DIR}/../decoderfuzz_test.cpp
  FEED ${CMAKE_CURRENT_LIST_DIR}/../decoderfuzzinput.cpp
  LIBS vyxqrx4 INSTRUMENT vyxqrx4 qrx4vocab)
