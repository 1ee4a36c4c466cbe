# IS-05 transports, the node controller's IS-05 side and the HTTP API handlers.
target_sources(nmos PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../patchcheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../activations.h
  ${CMAKE_CURRENT_LIST_DIR}/../activations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../webrequesthandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../baserequesthandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../optionsrequesthandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sdprequesthandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../noderequesthandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../connectionrequesthandler.cpp
)
target_link_libraries(nmos PUBLIC httpd)
