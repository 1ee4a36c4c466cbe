# The card bridge and the single-instance guard (library vyxnmos_bridge, linked by the program
# and its tests), and the program itself.
add_library(vyxnmos_bridge STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../bridgemodels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../bridgerecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../instanceguard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../mcuneighbours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterface.h
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterfaceanswers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterfacenet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterfaceparams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterfacepoll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ovrainterfacesdp.cpp
)
set_target_properties(vyxnmos_bridge PROPERTIES AUTOMOC ON)
target_include_directories(vyxnmos_bridge PUBLIC ${PROJECT_SOURCE_DIR}/apps/vyxnmos ${PROJECT_SOURCE_DIR})
target_link_libraries(vyxnmos_bridge PUBLIC vyxnmos_ui nmos vyxretail vyxqrx4 Qt5::Widgets PRIVATE vyx_warnings)

add_executable(vyxnmos ${CMAKE_CURRENT_LIST_DIR}/../main.cpp)
target_link_libraries(vyxnmos PRIVATE vyxnmos_bridge vyx_warnings)
