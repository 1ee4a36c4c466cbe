# IS-05 transports, the node controller's IS-05 side and the HTTP APIs.
target_sources(nmos_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../tsansuppressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webapitestenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webtestclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webapinode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../harness/fakecard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../transport_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmos_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webserver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webrequesthandler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmosconcurrency_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../fakecard_test.cpp
)
target_link_libraries(nmos_tests PRIVATE nmos_fakehw)

# The node over the fake card, for tests, benchmarks and outside test suites.
add_executable(nmos_fakehw_node
  ${CMAKE_CURRENT_LIST_DIR}/../harness/nmos_fakehw_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../harness/fakecard.cpp)
target_link_libraries(nmos_fakehw_node PRIVATE nmos_fakehw vyx_warnings)
# Its only Qt plug-in: the generic bearer, which tells the registration
# client's network access manager that the network is there. The other bearer
# plug-ins would load D-Bus for a network manager the node never asks.
if(TARGET Qt5::QGenericEnginePlugin)
  set(_fakehw_plugins ${CMAKE_BINARY_DIR}/lib/nmos_fakehw_node-plugins)
  add_custom_command(TARGET nmos_fakehw_node POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_fakehw_plugins}/bearer
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:Qt5::QGenericEnginePlugin>
            ${_fakehw_plugins}/bearer/$<TARGET_FILE_NAME:Qt5::QGenericEnginePlugin>)
  target_compile_definitions(nmos_fakehw_node PRIVATE VYX_FAKEHW_PLUGIN_DIR="${_fakehw_plugins}")
endif()
