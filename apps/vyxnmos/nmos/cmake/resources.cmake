# IS-04 resource model: hardware interface, resources, ids, sender SDP.
target_sources(nmos PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../hwinterface.h
  ${CMAKE_CURRENT_LIST_DIR}/../hwinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../jsoncache.h
  ${CMAKE_CURRENT_LIST_DIR}/../resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../resourceid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../connectable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../receiver.cpp)
