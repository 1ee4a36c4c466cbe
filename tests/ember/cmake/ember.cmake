# BER and Glow subset, S101 framing, and the provider over loopback TCP with
# the node controller over a fake card.
target_sources(ember_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../support/glowtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/emberpeer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/embernode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/harness/fakecard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/webapitestenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/noresolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../nmos/tsansuppressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ber_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../asyncdomreader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../s101_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tcpclient_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tcpclientglow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../emberfuzz_test.cpp
)
target_link_libraries(ember_tests PRIVATE ember libember nmos_fakehw Qt5::Network Qt5::Test)
