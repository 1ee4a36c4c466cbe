# Log window, tray menu and dialogs under the offscreen platform; the headless start.
target_sources(bridge_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../bridgetestapp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../headless_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../logwindow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../netinterface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../registrydlg_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sanitizersuppressions.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/storetestenv.cpp
)
target_link_libraries(bridge_tests PRIVATE vyxnmos_ui Qt5::Test)

# The log window drawn by an X server (xvfb-run), saved to the build folder.
add_executable(logwindow_shot ${CMAKE_CURRENT_LIST_DIR}/../logwindowshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sanitizersuppressions.cpp)
target_link_libraries(logwindow_shot PRIVATE vyxnmos_ui Qt5::Test vyx_warnings)
add_dependencies(bridge_tests logwindow_shot)
target_sources(bridge_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../logwindowshot_test.cpp)
target_compile_definitions(bridge_tests PRIVATE
  LOGWINDOW_SHOT_PATH="$<TARGET_FILE:logwindow_shot>"
  LOGWINDOW_SHOT_OUTPUT="${CMAKE_BINARY_DIR}/logwindow-xvfb.png")
