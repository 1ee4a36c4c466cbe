# Remote devices: certificate texts (printed by the real TLS library), the
# plug-in registry with a test plug-in whose use count the tests drive.
target_sources(remote_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4certinfo_test.cpp
)
target_link_libraries(remote_tests PRIVATE vyxqrx4 MbedTLS::mbedx509)
