# One packet: model, texts, RFC 8331 headers, wire forms, typed packets (frame
# status, HDMI, captions, time code), the factory, and
# random input through the readers; the debug viewer reads the messages back.
target_sources(anc_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../anclog.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydata_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydatatext_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../rtpancheaders_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydatawire_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydata_framestatus_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydata_caption_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydata_timecode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarydatafactory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancfuzzinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancfuzz_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarylist_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarylistwire_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ancillarylistvanc_test.cpp
)
target_link_libraries(anc_tests PRIVATE vyxanc vyxqrx4)

# Coverage-guided fuzzing of the readers: only clang has libFuzzer. Configure
# with CXX=clang++ -DVYX_SANITIZE=address and run bin/anc_fuzz.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VYX_SANITIZE STREQUAL "address")
  target_compile_options(vyxanc PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(anc_fuzz
    ${CMAKE_CURRENT_LIST_DIR}/../fuzz/ancreaders_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ancfuzzinput.cpp)
  target_include_directories(anc_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(anc_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(anc_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(anc_fuzz PRIVATE vyxanc vyxqrx4 vyx_warnings)
endif()
