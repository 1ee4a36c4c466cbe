# Status codes, locks, atomics, memory, debug log, threads, processes, clock,
# files and strings.
target_sources(vyxbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../system/vyxatomic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/vyxthread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxdebug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxstatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxstringutils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxfileio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxboundedfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxmemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxownedfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxprocess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxthreadimpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxtime.cpp
)
# shm_open lives in librt on older C libraries; harmless where it is in libc.
target_link_libraries(vyxbase PUBLIC rt)
