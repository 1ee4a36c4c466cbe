# An outside consumer (an npm package pinned in tests/package.json, installed
# into the build tree when the test first runs) against the provider over a
# fake card.
add_executable(ember_fakehw_provider
  ${CMAKE_CURRENT_LIST_DIR}/../harness/ember_fakehw_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/harness/fakecard.cpp)
target_include_directories(ember_fakehw_provider PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ember_fakehw_provider PRIVATE ember nmos_fakehw vyx_warnings)
add_test(NAME ember_interop
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../interop/run-interop.sh ${PROJECT_SOURCE_DIR}/tests/package.json
          ${CMAKE_BINARY_DIR}/npm $<TARGET_FILE:ember_fakehw_provider> ${CMAKE_CURRENT_LIST_DIR}/../interop/consumer.js)
set_tests_properties(ember_interop PROPERTIES LABELS ember_interop SKIP_RETURN_CODE 77 TIMEOUT 400)
