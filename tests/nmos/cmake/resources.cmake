# FakeHW: a settable HWInterface, also for harness programs over the node.
add_library(nmos_fakehw STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../support/fakehw.h
  ${CMAKE_CURRENT_LIST_DIR}/../support/nodecalls.h
  ${CMAKE_CURRENT_LIST_DIR}/../support/fakehw.cpp)
set_target_properties(nmos_fakehw PROPERTIES AUTOMOC ON)
target_include_directories(nmos_fakehw PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(nmos_fakehw PUBLIC nmos PRIVATE vyx_warnings)

# IS-04 resource model tests.
target_sources(nmos_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../support/schemavalidator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/loopbackhttpserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/onecard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hwinterface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../applog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../resourceid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../resourcejson_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../resource_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../node_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../device_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../flow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sender_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../receiver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sdpbuilder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../manifestfetch_test.cpp)
target_compile_definitions(nmos_tests PRIVATE NMOS_SCHEMA_DIR="${CMAKE_CURRENT_LIST_DIR}/../schemas")
target_link_libraries(nmos_tests PRIVATE nmos_fakehw Qt5::Network Qt5::Test)
