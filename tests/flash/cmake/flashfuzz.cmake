# The bitfile header and Intel-HEX readers under libFuzzer (clang ASan builds only).
vyx_add_fuzz_target(flash_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/flash_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../flashfuzzinput.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../bitspec.cpp
  LIBS vyxqrx4
  INSTRUMENT vyxqrx4
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/flash_fuzz)
