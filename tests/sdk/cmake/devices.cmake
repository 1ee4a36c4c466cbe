target_sources(sdk_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../support/devicelists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4devicefeatures_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4supportedsets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4deviceids_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4devicenames_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4rp188_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4version_test.cpp
)
target_link_libraries(sdk_tests PRIVATE vyxqrx4)
