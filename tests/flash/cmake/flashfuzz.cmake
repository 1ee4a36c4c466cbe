# The bitfile header and Intel-HEX readers: a libFuzzer target (clang ASan builds)
# and the same checks on its seeds and variants of them in every build.
vyx_add_fuzz_feed(flash_fuzz TESTS flash_tests
  TEST ${CMAKE_CURRENT_LIST_DIR}/../flashfuzz_test.cpp
  FEED ${CMAKE_CURRENT_LIST_DIR}/../flashfuzzinput.cpp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bitfilebytes.cpp
  LIBS vyxqrx4 INSTRUMENT vyxqrx4 qrx4vocab)
