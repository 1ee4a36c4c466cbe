# Registration client, registry discovery and choice, registration state machine; the
# receivers' manifest fetch, which shares the registration client's exchange.
target_sources(nmos PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../httppost.h
  ${CMAKE_CURRENT_LIST_DIR}/../httppost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../heartbeat.h
  ${CMAKE_CURRENT_LIST_DIR}/../heartbeat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../manifestfetch.h
  ${CMAKE_CURRENT_LIST_DIR}/../manifestfetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmosregistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../refusalbackoff.h
  ${CMAKE_CURRENT_LIST_DIR}/../refusalbackoff.cpp
)
