# Device IDs and names, groups, capability tables, supported sets and the SDK version text.
# The ID and capability tables are a library of their own: the simulated
# driver sizes its cards by them.
add_library(qrx4devicetables STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4deviceids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4devicetable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4devicefeatures.cpp
)
target_include_directories(qrx4devicetables PUBLIC ${PROJECT_SOURCE_DIR}/libvyxqrx4)
target_link_libraries(qrx4devicetables PRIVATE vyx_warnings)
target_link_libraries(vyxqrx4 PUBLIC qrx4devicetables)
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4supportedsets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4devicenames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4version.cpp
)

# Version constants. The revision is this tree's commit when git can tell,
# else 40 zeros; it is read at configure time, so re-run CMake to refresh it.
# The build time is taken once per revision: configuring again without a new
# commit leaves the header, and so every object, as it was.
set(QRX4_SDK_VERSION_MAJOR 17)
set(QRX4_SDK_VERSION_MINOR 1)
set(QRX4_SDK_VERSION_POINT 0)
set(QRX4_SDK_VERSION_BUILD 297)
execute_process(
  COMMAND git rev-parse HEAD
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE QRX4_SDK_REVISION
  RESULT_VARIABLE _qrx4_git_result
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
if(NOT _qrx4_git_result EQUAL 0 OR NOT QRX4_SDK_REVISION MATCHES "^[0-9a-f]+$")
  set(QRX4_SDK_REVISION "")
endif()
string(LENGTH "${QRX4_SDK_REVISION}" _qrx4_revision_length)
if(NOT _qrx4_revision_length EQUAL 40)
  string(REPEAT "0" 40 QRX4_SDK_REVISION)
endif()
if(NOT QRX4_SDK_BUILD_TIME OR NOT QRX4_SDK_BUILD_TIME_REVISION STREQUAL QRX4_SDK_REVISION)
  string(TIMESTAMP _qrx4_now "%Y-%m-%dT%H:%M:%SZ" UTC)
  set(QRX4_SDK_BUILD_TIME "${_qrx4_now}" CACHE INTERNAL "when the SDK version constants were stamped")
  set(QRX4_SDK_BUILD_TIME_REVISION "${QRX4_SDK_REVISION}" CACHE INTERNAL "the revision they were stamped for")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/devices/qrx4versionconstants.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/vyxqrx4/qrx4versionconstants.h @ONLY)
