target_sources(httpd_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtestsupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpd_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdrequest_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpddynamicoutput_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtcpsocket_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfifo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdchunkedreceiver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdprintf_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdtext_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdhandler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdthreadpool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdblockpool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdnativedatasource_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfuzzinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httpdfuzz_test.cpp
)
target_link_libraries(httpd_tests PRIVATE httpd)

# Coverage-guided fuzzing of the parser: only clang has libFuzzer. Configure
# with CXX=clang++ -DVYX_SANITIZE=address and run bin/httpd_fuzz.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VYX_SANITIZE STREQUAL "address")
  target_compile_options(httpd PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(httpd_fuzz
    ${CMAKE_CURRENT_LIST_DIR}/../fuzz/httpdrequest_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../httpdfuzzinput.cpp)
  target_include_directories(httpd_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(httpd_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(httpd_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(httpd_fuzz PRIVATE httpd vyx_warnings)
endif()
