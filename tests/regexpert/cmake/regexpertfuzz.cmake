# The register value decoders and the VPID word under libFuzzer (clang ASan
# builds only).
vyx_add_fuzz_target(regexpert_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/regexpert_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../decoderfuzzinput.cpp
          ${PROJECT_SOURCE_DIR}/tests/base/fuzzcheck.cpp
  LIBS vyxqrx4
  INSTRUMENT vyxqrx4
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/regexpert_fuzz)
