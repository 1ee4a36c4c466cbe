# The card object over the simulated cards: construction and identity, the
# scanner, capability queries and the register API's first operations.
target_sources(card_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4register_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../qrx4interrupts_test.cpp
)
target_include_directories(card_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(card_tests PRIVATE vyxqrx4 qrx4sim)
