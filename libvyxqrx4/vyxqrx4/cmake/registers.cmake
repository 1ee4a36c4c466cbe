# The card's register-level API.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/registers/qrx4register.cpp
)
