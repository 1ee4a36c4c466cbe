# mdns lives in bonjour/ but logs through the node's hardware interface, so
# it is built into the node library over the bonjour layer.
target_sources(nmos PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../../bonjour/mdns.h
  ${CMAKE_CURRENT_LIST_DIR}/../../bonjour/mdns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dnsquery.h
  ${CMAKE_CURRENT_LIST_DIR}/../dnsquery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../servicebrowse.h
  ${CMAKE_CURRENT_LIST_DIR}/../servicebrowse.cpp
)
target_link_libraries(nmos PUBLIC bonjour)
