# Registry discovery: unicast DNS-SD and the DNS service browse; mDNS comes
# from the bonjour library.
target_sources(nmos PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../dnsquery.h
  ${CMAKE_CURRENT_LIST_DIR}/../dnsquery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../dnstxtrecord.h
  ${CMAKE_CURRENT_LIST_DIR}/../dnstxtrecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../servicebrowse.h
  ${CMAKE_CURRENT_LIST_DIR}/../servicebrowse.cpp
)
target_link_libraries(nmos PUBLIC bonjour)
