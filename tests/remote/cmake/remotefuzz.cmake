# The device specifier, certificate text and parameter map readers under
# libFuzzer (clang ASan builds only).
vyx_add_fuzz_target(remote_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/remote_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../remotefuzzinput.cpp
          ${PROJECT_SOURCE_DIR}/tests/base/fuzzcheck.cpp
  LIBS vyxqrx4
  INSTRUMENT vyxqrx4
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/remote_fuzz)
