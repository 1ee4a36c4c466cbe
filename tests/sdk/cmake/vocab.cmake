target_sources(sdk_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4videoutils_test.cpp
)
target_link_libraries(sdk_tests PRIVATE vyxqrx4)
