# Packet lists: the factory, the list itself, and its receive and transmit
# paths for the card's field buffers.
target_sources(vyxanc PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydatafactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarylist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarylistreceive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarylisttransmit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarylistvanc.cpp
)
