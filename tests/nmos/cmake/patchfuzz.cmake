# The IS-05 PATCH path over the fake card: a bounded random test here and,
# in the fuzz build, the libFuzzer target patch_fuzz on the same input.
target_sources(nmos_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../patchfuzznode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../patchfuzz_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../patchcheck_test.cpp
)
vyx_add_fuzz_target(patch_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/patch_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../patchfuzznode.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../webapitestenv.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../harness/fakecard.cpp
  LIBS nmos_fakehw
  INSTRUMENT nmos
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/patch_fuzz)
