target_sources(nmos_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../noresolver.cpp)
