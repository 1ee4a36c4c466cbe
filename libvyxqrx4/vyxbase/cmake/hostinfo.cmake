# Host information and its Linux gathering, and the label/value table formatter.
target_sources(vyxbase PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../system/vyxlabelvaluepairs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/vyxsysteminfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../system/linux/vyxsysteminfoimpl.cpp
)
