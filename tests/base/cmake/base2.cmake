# Time base and time code, host information, persistence store.
target_sources(base_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../storetestdb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../storetestenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../storetestlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxlabelvaluepairs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxpersistence_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxpersistencedbimpl_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxpersistencedbimplstatement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxsysteminfo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxtimebase_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxtimecode_test.cpp
)
target_link_libraries(base_tests PRIVATE vyxbase SQLite::SQLite3)
