target_sources(sdk_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4videoutils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4videoformatfromparts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4formatdescriptor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4smptelinenumber_test.cpp
)
target_link_libraries(sdk_tests PRIVATE vyxqrx4)
