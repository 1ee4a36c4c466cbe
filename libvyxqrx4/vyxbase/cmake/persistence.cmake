# Key/value persistence store over SQLite.
target_sources(vyxbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../persistence/vyxpersistence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../persistence/vyxpersistencedbimpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../persistence/vyxpersistencedbimplobject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../persistence/vyxpersistencedbimplstatement.cpp
)
target_link_libraries(vyxbase PUBLIC SQLite::SQLite3)
