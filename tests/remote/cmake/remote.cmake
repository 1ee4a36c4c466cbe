# Remote devices: device specifiers and parameter maps, certificate texts
# (printed by the real TLS library), the plug-in registry and contract with
# a test plug-in whose use count the tests drive.
target_sources(remote_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4devicelocatorparser_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4certinfo_test.cpp
)
target_link_libraries(remote_tests PRIVATE vyxqrx4 MbedTLS::mbedx509)
# The plug-in the registry tests load; it resolves its own dependencies
# beside itself, as installed plug-ins do.
add_library(qrx4testnub MODULE ${CMAKE_CURRENT_LIST_DIR}/../plugin/qrx4testnub.cpp)
target_link_libraries(qrx4testnub PRIVATE vyx_warnings)
target_include_directories(qrx4testnub PRIVATE ${PROJECT_SOURCE_DIR}/libvyxqrx4)
set_target_properties(qrx4testnub PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  BUILD_RPATH "$ORIGIN")
add_dependencies(remote_tests qrx4testnub)
target_sources(remote_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4pluginregistry_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/debugviewer.cpp
)
target_compile_definitions(remote_tests PRIVATE QRX4_TEST_NUB_PATH="$<TARGET_FILE:qrx4testnub>")
# Plug-in loading and validation, and remote clients from signed copies of
# the test plug-in; keys and certificates are made at test time with openssl
# under the build folder.
target_sources(remote_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../pluginsigning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4pluginloader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4pluginvalidate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4remoteclient_test.cpp
)
target_compile_definitions(remote_tests PRIVATE QRX4_TEST_SCRATCH_DIR="${CMAKE_BINARY_DIR}/remote-scratch")
target_link_libraries(qrx4testnub PRIVATE ${CMAKE_DL_LIBS})
# The trust seam belongs to test programs only: the shipped program keeps the
# library's weak reference to it and has no definition, so its trust files
# always come from the fixed root-owned folder. (Sanitizer builds leave the
# program out.)
if(TARGET vyxnmos AND NOT VYX_SANITIZE)
  add_test(NAME remote_trust_seam_absent_from_program
    COMMAND sh -c "nm \"$1\" > \"$2\" && grep -q ' w QRX4PluginTrustTestFolder$' \"$2\" && ! grep -q ' [A-TV-Za-vx-z] QRX4PluginTrustTestFolder$' \"$2\""
      sh $<TARGET_FILE:vyxnmos> ${CMAKE_CURRENT_BINARY_DIR}/vyxnmos.nm)
  set_tests_properties(remote_trust_seam_absent_from_program PROPERTIES LABELS remote)
endif()
