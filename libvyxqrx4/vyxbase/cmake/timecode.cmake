# Frame-rate time base and time code.
target_sources(vyxbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../vyxtimebase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxtimecode.cpp
)
