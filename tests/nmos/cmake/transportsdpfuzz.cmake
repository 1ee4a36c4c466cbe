# The node's SDP transport-file readers under libFuzzer (clang fuzz build only).
vyx_add_fuzz_target(transportsdp_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/transportsdp_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../webapitestenv.cpp
  LIBS nmos_fakehw
  INSTRUMENT nmos
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/transportsdp_fuzz)
