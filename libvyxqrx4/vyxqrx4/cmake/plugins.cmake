# Remote devices: device specifiers, parameter maps and the remote-client
# interface that plug-ins implement.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/parammap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/devicelocatorparser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4rpcclientapi.cpp
)
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4pluginloader.cpp
)
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4nubaccess.cpp
)
target_link_libraries(vyxqrx4 PRIVATE ${CMAKE_DL_LIBS})
# Signed plug-ins: the loader checks each one against the trust
# configuration before it is loaded (Mbed TLS: X.509 first, then crypto).
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4plugintrust.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4pluginfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4elfdynamic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/plugins/qrx4pluginloadervalidate.cpp
)
target_link_libraries(vyxqrx4 PRIVATE MbedTLS::mbedx509 MbedTLS::mbedcrypto)
