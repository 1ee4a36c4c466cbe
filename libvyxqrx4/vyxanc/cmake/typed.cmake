# Caption and time-code packets.
target_sources(vyxanc PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_cea608.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_cea608_vanc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_cea608_line21.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_cea708.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_timecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_timecode_atc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_timecode_vitc.cpp
)
