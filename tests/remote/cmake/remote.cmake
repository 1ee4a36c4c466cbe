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
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4elfdynamic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4remoteclient_test.cpp
)
target_compile_definitions(remote_tests PRIVATE QRX4_TEST_SCRATCH_DIR="${CMAKE_BINARY_DIR}/remote-scratch")
target_link_libraries(qrx4testnub PRIVATE ${CMAKE_DL_LIBS})
# Two more builds of the test plug-in: one that needs a companion library
# found through its $ORIGIN run path only (so a copy finds the companion
# copied beside it), and one that stands for a library nobody signed.
add_library(qrx4testcompanion SHARED ${CMAKE_CURRENT_LIST_DIR}/../plugin/qrx4testcompanion.cpp)
target_link_libraries(qrx4testcompanion PRIVATE vyx_warnings)
set_target_properties(qrx4testcompanion PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_library(qrx4testnubcompanion MODULE ${CMAKE_CURRENT_LIST_DIR}/../plugin/qrx4testnub.cpp)
target_compile_definitions(qrx4testnubcompanion PRIVATE QRX4_TEST_NUB_COMPANION)
add_library(qrx4testnubunsigned MODULE ${CMAKE_CURRENT_LIST_DIR}/../plugin/qrx4testnub.cpp)
target_compile_definitions(qrx4testnubunsigned PRIVATE QRX4_TEST_NUB_UNSIGNED)
foreach(nub qrx4testnubcompanion qrx4testnubunsigned)
  target_link_libraries(${nub} PRIVATE vyx_warnings ${CMAKE_DL_LIBS})
  target_include_directories(${nub} PRIVATE ${PROJECT_SOURCE_DIR}/libvyxqrx4)
  set_target_properties(${nub} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  add_dependencies(remote_tests ${nub})
endforeach()
target_link_libraries(qrx4testnubcompanion PRIVATE qrx4testcompanion)
# The same plug-in with a run path of one absolute folder: a long placeholder
# that the tests overwrite in a copy with a folder of their own, then sign. Its
# companion has a name of its own, which nothing else in a test process loads.
string(REPEAT "X" 200 run_path_padding)
set(run_path_placeholder "/vyx-test-run-path-${run_path_padding}")
add_library(qrx4testruncompanion SHARED ${CMAKE_CURRENT_LIST_DIR}/../plugin/qrx4testcompanion.cpp)
target_link_libraries(qrx4testruncompanion PRIVATE vyx_warnings)
set_target_properties(qrx4testruncompanion PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
# One build writes it as DT_RUNPATH, the other as the older DT_RPATH.
foreach(nub qrx4testnubrunpath qrx4testnubrpath)
  add_library(${nub} MODULE ${CMAKE_CURRENT_LIST_DIR}/../plugin/qrx4testnub.cpp)
  target_compile_definitions(${nub} PRIVATE QRX4_TEST_NUB_COMPANION)
  target_link_libraries(${nub} PRIVATE vyx_warnings ${CMAKE_DL_LIBS} qrx4testruncompanion)
  target_include_directories(${nub} PRIVATE ${PROJECT_SOURCE_DIR}/libvyxqrx4)
  set_target_properties(${nub} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${run_path_placeholder}")
  add_dependencies(remote_tests ${nub})
endforeach()
target_link_options(qrx4testnubrunpath PRIVATE -Wl,--enable-new-dtags)
target_link_options(qrx4testnubrpath PRIVATE -Wl,--disable-new-dtags)
target_compile_definitions(remote_tests PRIVATE
  QRX4_TEST_NUB_RUN_PATH_PATH="$<TARGET_FILE:qrx4testnubrunpath>"
  QRX4_TEST_NUB_RPATH_PATH="$<TARGET_FILE:qrx4testnubrpath>"
  QRX4_TEST_RUN_COMPANION_PATH="$<TARGET_FILE:qrx4testruncompanion>"
  QRX4_TEST_RUN_COMPANION_SONAME="$<TARGET_SONAME_FILE_NAME:qrx4testruncompanion>"
  QRX4_TEST_RUN_PATH_PLACEHOLDER="${run_path_placeholder}"
  QRX4_TEST_NUB_COMPANION_PATH="$<TARGET_FILE:qrx4testnubcompanion>"
  QRX4_TEST_COMPANION_PATH="$<TARGET_FILE:qrx4testcompanion>"
  QRX4_TEST_COMPANION_SONAME="$<TARGET_SONAME_FILE_NAME:qrx4testcompanion>"
  QRX4_TEST_NUB_UNSIGNED_PATH="$<TARGET_FILE:qrx4testnubunsigned>")
# The trust seams belong to test programs only: the shipped program keeps the
# library's weak references to them and has no definitions, so its trust
# files always come from the fixed root-owned folder and nothing runs between
# a plug-in's checks and its load. (Sanitizer builds leave the program out.)
if(TARGET vyxnmos AND NOT VYX_SANITIZE)
  add_test(NAME remote_trust_seam_absent_from_program
    COMMAND sh -c "nm \"$1\" > \"$2\" && for seam in QRX4PluginTrustTestFolder QRX4PluginTrustTestBeforeLoad; do grep -q \" w $seam\$\" \"$2\" && ! grep -q \" [A-TV-Za-vx-z] $seam\$\" \"$2\" || exit 1; done"
      sh $<TARGET_FILE:vyxnmos> ${CMAKE_CURRENT_BINARY_DIR}/vyxnmos.nm)
  set_tests_properties(remote_trust_seam_absent_from_program PROPERTIES LABELS remote)
endif()
