# Registration client, registry choice and the registration state machine
# against a scripted registry on 127.0.0.1.
target_sources(nmos_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../support/fakeregistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/registrationenv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../httppost_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../heartbeat_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../nmosregistration_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../refusalbackoff_test.cpp
)
