# The receive SDP parsers: a libFuzzer target (clang ASan builds)
# and the same checks on its seeds and variants of them in every build.
vyx_add_fuzz_feed(st2110sdp_fuzz TESTS st2110_tests
  TEST ${CMAKE_CURRENT_LIST_DIR}/../sdpfuzz_test.cpp
  FEED ${CMAKE_CURRENT_LIST_DIR}/../sdpfuzzinput.cpp
  LIBS vyxqrx4 INSTRUMENT vyxqrx4 qrx4vocab)
