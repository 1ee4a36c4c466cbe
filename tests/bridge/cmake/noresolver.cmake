# The bridge starts the node, whose registry discovery must not ask the
# machine's real DNS servers.
target_sources(bridge_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../nmos/noresolver.cpp)
