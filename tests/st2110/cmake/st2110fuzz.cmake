# The receive SDP parsers under libFuzzer (clang ASan builds only).
vyx_add_fuzz_target(st2110sdp_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/st2110sdp_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../sdpfuzzinput.cpp
          ${PROJECT_SOURCE_DIR}/tests/base/fuzzcheck.cpp
  LIBS vyxqrx4
  INSTRUMENT vyxqrx4
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/st2110sdp_fuzz)
