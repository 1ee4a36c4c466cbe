# Device-settings records and the settings store.
target_sources(bridge_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../ipconfig2110record_test.cpp
)
target_include_directories(bridge_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bridge_tests PRIVATE vyxretail)
