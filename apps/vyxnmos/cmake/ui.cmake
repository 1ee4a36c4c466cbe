# Log window with tray menu, the registry and interface dialogs, user settings and the
# headless start; linked by the program and its tests.
add_library(vyxnmos_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../logwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../netinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../registrydlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../usersettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../vyxnmos.qrc
)
set_target_properties(vyxnmos_ui PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(vyxnmos_ui PUBLIC ${PROJECT_SOURCE_DIR}/apps/vyxnmos)
target_link_libraries(vyxnmos_ui PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets PRIVATE nmos vyxbase vyx_warnings)
