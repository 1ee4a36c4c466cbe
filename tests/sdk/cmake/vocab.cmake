target_sources(sdk_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4videoutils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4videoformatfromparts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4formatdescriptor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4smptelinenumber_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4channelutils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4routingutils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4rowpacking_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4serialnumber_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4urldecode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4hdrutils_test.cpp
)
target_link_libraries(sdk_tests PRIVATE vyxqrx4)
