target_sources(bonjour PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qzeroconf.h
  ${CMAKE_CURRENT_LIST_DIR}/../qzeroconf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qzeroconfservice.h
  ${CMAKE_CURRENT_LIST_DIR}/../qzeroconfservice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../mdns.h
  ${CMAKE_CURRENT_LIST_DIR}/../mdns.cpp
)
target_link_libraries(bonjour PRIVATE applog)
target_sources(bonjour PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../registryaddress.h
  ${CMAKE_CURRENT_LIST_DIR}/../registryaddress.cpp
)
