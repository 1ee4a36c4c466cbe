# AutoCirculate transfers over the simulated driver's rings and frame memory.
target_sources(audio_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../actransfer_test.cpp
)
