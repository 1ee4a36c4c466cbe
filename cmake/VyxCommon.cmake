# Shared compile settings: one INTERFACE target every project target links.
add_library(vyx_warnings INTERFACE)
target_compile_options(vyx_warnings INTERFACE -Wall -Wextra -Wshadow)

if(VYX_SANITIZE)
  if(VYX_SANITIZE STREQUAL "address")
    set(_vyx_san -fsanitize=address -fno-omit-frame-pointer)
  elseif(VYX_SANITIZE STREQUAL "thread")
    set(_vyx_san -fsanitize=thread)
  elseif(VYX_SANITIZE STREQUAL "undefined")
    set(_vyx_san -fsanitize=undefined -fno-sanitize-recover=undefined)
  else()
    message(FATAL_ERROR "VYX_SANITIZE must be address, thread or undefined")
  endif()
  # -O1 and line tables only: the sanitizer still sees every access and names
  # every frame, and the build takes a good deal less time than at -O2 -g.
  add_compile_options(${_vyx_san} -O1 -g1)
  add_link_options(${_vyx_san})
endif()

# ccache, when installed and no launcher is given. Paths below the source tree
# are hashed relative to it, so another clone on this machine reuses the cache
# (kept in ccache's own folder, ~/.cache/ccache unless CCACHE_DIR says else).
find_program(VYX_CCACHE ccache)
if(VYX_CCACHE)
  foreach(_vyx_lang C CXX)
    if(NOT CMAKE_${_vyx_lang}_COMPILER_LAUNCHER)
      set(CMAKE_${_vyx_lang}_COMPILER_LAUNCHER
          env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${VYX_CCACHE})
    endif()
  endforeach()
endif()

list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

# Adds the *.cmake fragments of a folder's cmake/ directory: several areas of
# one library each list their own sources there.
function(vyx_include_parts dir)
  file(GLOB parts CONFIGURE_DEPENDS ${dir}/cmake/*.cmake)
  list(SORT parts)
  foreach(p IN LISTS parts)
    include(${p})
  endforeach()
endfunction()

# A library whose areas have not added sources yet still has to generate.
function(vyx_finish_library target)
  get_target_property(srcs ${target} SOURCES)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// no sources yet\n")
    endif()
    target_sources(${target} PRIVATE ${stub})
  endif()
endfunction()

# One GoogleTest executable per library, its tests listed by the fragments in
# the folder's cmake/ directory (each fragment: target_sources(<name> ...)). Further
# arguments are more test properties (ENVIRONMENT ...).
# VYX_TEST_SHARDS > 0 runs each executable as that many shard tests instead of a
# test per case (the sanitizer builds).
set(VYX_TEST_SHARDS 0 CACHE STRING "Shard processes per test executable; 0: a test per case")

function(vyx_test_executable name label)
  add_executable(${name})
  target_link_libraries(${name} PRIVATE vyx_warnings GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # Test helpers are included from the repository root: "tests/<library>/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  vyx_include_parts(${CMAKE_CURRENT_SOURCE_DIR})
  get_target_property(srcs ${name} SOURCES)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "#include <gtest/gtest.h>\nTEST(Placeholder, NoTestsYet) {}\n")
    endif()
    target_sources(${name} PRIVATE ${stub})
  endif()
  if(VYX_TEST_SHARDS GREATER 0)
    # A few processes per executable, each running every Nth case: starting an
    # instrumented process costs more than most cases take.
    cmake_parse_arguments(_vyx "" "" "ENVIRONMENT" ${ARGN})
    foreach(shard RANGE 1 ${VYX_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}.shard${shard} COMMAND ${name} --gtest_brief=1)
      set_tests_properties(${name}.shard${shard} PROPERTIES LABELS ${label}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${VYX_TEST_SHARDS};GTEST_SHARD_INDEX=${index};${_vyx_ENVIRONMENT}"
        ${_vyx_UNPARSED_ARGUMENTS})
    endforeach()
    return()
  endif()
  # Cases are named by their generators; the value dumps gtest adds to the
  # listing stay out of the test names.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS ${label} ${ARGN})
endfunction()
