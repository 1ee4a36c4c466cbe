# BER and Glow subset, S101 framing, and the provider over loopback TCP with
# the node controller over a fake card.
target_sources(ember_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../support/glowtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/emberpeer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/embernode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/embernodestart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../emberfuzzinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/harness/fakecard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/webapitestenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/noresolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/tsansuppressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ber_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../asyncdomreader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../s101_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tcpclient_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tcpserver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tcpclientglow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../emberfuzz_test.cpp
)
target_link_libraries(ember_tests PRIVATE ember libember httpd nmos_fakehw Qt5::Network Qt5::Test)

# S101 framing with the BER/Glow reader, and the provider fed through one
# consumer connection, under libFuzzer (clang fuzz build only).
vyx_add_fuzz_target(emberframes_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/emberframes_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../emberfuzzinput.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../support/glowtext.cpp
  LIBS ember libember
  INSTRUMENT ember libember
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/emberframes_fuzz)
vyx_add_fuzz_target(emberprovider_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/emberprovider_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../emberfuzzinput.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../support/glowtext.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../support/embernodestart.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../../nmos/harness/fakecard.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../../nmos/webapitestenv.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../../nmos/noresolver.cpp
  LIBS ember libember nmos_fakehw Qt5::Network
  INSTRUMENT ember libember nmos
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/corpus/emberprovider_fuzz
  # The node's timers and caches allocate across inputs: a leak check after
  # every input would take most of the run.
  ARGS -detect_leaks=0)
