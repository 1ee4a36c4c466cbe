# The device specifier, certificate text and parameter map readers: a libFuzzer target (clang ASan builds)
# and the same checks on its seeds and variants of them in every build.
vyx_add_fuzz_feed(remote_fuzz TESTS remote_tests
  TEST ${CMAKE_CURRENT_LIST_DIR}/../remotefuzz_test.cpp
  FEED ${CMAKE_CURRENT_LIST_DIR}/../remotefuzzinput.cpp
  LIBS vyxqrx4 INSTRUMENT vyxqrx4 qrx4vocab)
