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

vyx_add_fuzz_target(anc_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/ancreaders_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../ancfuzzinput.cpp
  LIBS vyxanc vyxqrx4
  INSTRUMENT vyxanc
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/anc_fuzz)
