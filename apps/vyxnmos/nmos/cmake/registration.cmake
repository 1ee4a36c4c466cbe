# Registration client, registry discovery and choice, registration state machine.
target_sources(nmos PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../httppost.h
  ${CMAKE_CURRENT_LIST_DIR}/../httppost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../heartbeat.h
  ${CMAKE_CURRENT_LIST_DIR}/../heartbeat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmosregistration.cpp
)
