# Status codes, locks, atomics, memory, debug log and its statistics, threads,
# processes, clock, files and strings; debugviewer stands in for the outside
# viewer tools of the shared debug block.
target_sources(base_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../debugviewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxatomic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxdebug_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxdebugstattimer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxlog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxfileio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxownedfile_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxlock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxmemory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxprocess_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxstatus_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxstringutils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxthread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxtime_test.cpp
)
target_link_libraries(base_tests PRIVATE vyxbase)
