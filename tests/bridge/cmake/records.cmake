# Device-settings records and the settings store.
target_sources(bridge_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../ipconfig2110record_test.cpp
)
target_include_directories(bridge_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bridge_tests PRIVATE vyxretail)
# The store over the simulated card; its notices read through the viewer stand-in.
target_sources(bridge_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../r2prefs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../r2prefsloadall_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_link_libraries(bridge_tests PRIVATE qrx4sim)
