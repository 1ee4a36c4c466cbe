# Card audio and streaming over the simulated card: AutoCirculate rings,
# stream channels and buffers, HEVC codec records, the audio mixer and maps, with the card's log lines.
target_sources(audio_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../audiosystems_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../autocirculatecontrol_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../autocirculatesetup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../streamchannels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hevcmessages_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../audiomixer_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_link_libraries(audio_tests PRIVATE vyxqrx4 qrx4sim)
