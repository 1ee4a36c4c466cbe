# Shared compile settings: one INTERFACE target every project target links.
add_library(vyx_warnings INTERFACE)
target_compile_options(vyx_warnings INTERFACE -Wall -Wextra -Wshadow)
if(VYX_WERROR)
  target_compile_options(vyx_warnings INTERFACE -Werror)
endif()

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
  # Test code is mostly GoogleTest's expansions: optimising them and writing
  # their full debug information made most of a two-core build's time. The
  # libraries under test keep the build's own flags; line tables are enough
  # for a failure's backtrace.
  if(NOT VYX_SANITIZE)
    target_compile_options(${name} PRIVATE -Og -g1)
  endif()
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

# Coverage-guided fuzz targets: only clang has libFuzzer, and they are built only
# in an AddressSanitizer build (scripts/fuzz.sh configures one in build-fuzz/).
#   vyx_add_fuzz_target(<name> SOURCES <files> LIBS <targets>
#                       [INSTRUMENT <library targets>] CORPUS <seed folder>
#                       [ARGS <libFuzzer flags>])
# INSTRUMENT names the project libraries whose code the target explores, so
# libFuzzer sees their coverage. ARGS go to every run of the target (ctest and
# scripts/fuzz.sh), e.g. -detect_leaks=0 where the code under test keeps
# caches across inputs (leaks are still reported when the run ends). Each target is also a ctest test (label "fuzz")
# that runs it for VYX_FUZZ_SMOKE_SECONDS on its seed corpus; new inputs go to
# a scratch folder in the build tree, never into the seeds.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND VYX_SANITIZE STREQUAL "address")
  set(VYX_FUZZING ON)
else()
  set(VYX_FUZZING OFF)
endif()
set(VYX_FUZZ_SMOKE_SECONDS 15 CACHE STRING "Seconds each fuzz target runs as a ctest test")
if(VYX_FUZZING AND NOT TARGET vyx_fuzz_all)
  add_custom_target(vyx_fuzz_all)
endif()

function(vyx_add_fuzz_target name)
  if(NOT VYX_FUZZING)
    return()
  endif()
  cmake_parse_arguments(_f "" "CORPUS" "SOURCES;LIBS;INSTRUMENT;ARGS" ${ARGN})
  if(NOT _f_CORPUS OR NOT IS_DIRECTORY ${_f_CORPUS})
    message(FATAL_ERROR "fuzz target ${name}: seed corpus folder '${_f_CORPUS}' missing")
  endif()
  add_executable(${name} ${_f_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${_f_LIBS} vyx_warnings)
  # Once per library, whichever targets name it.
  get_property(done GLOBAL PROPERTY VYX_FUZZ_INSTRUMENTED)
  foreach(lib IN LISTS _f_INSTRUMENT)
    if(NOT lib IN_LIST done)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
      set_property(GLOBAL APPEND PROPERTY VYX_FUZZ_INSTRUMENTED ${lib})
    endif()
  endforeach()
  add_dependencies(vyx_fuzz_all ${name})
  set(scratch ${CMAKE_BINARY_DIR}/fuzz-scratch/${name})
  file(MAKE_DIRECTORY ${scratch} ${CMAKE_BINARY_DIR}/fuzz-findings)
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${VYX_FUZZ_SMOKE_SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-findings/${name}-
            ${_f_ARGS} ${scratch} ${_f_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
  list(JOIN _f_ARGS " " args)
  set_property(GLOBAL APPEND PROPERTY VYX_FUZZ_TARGETS "${name} ${_f_CORPUS} ${args}")
endfunction()

# A fuzz feed shared by a libFuzzer target and a bounded gtest of its label:
#   vyx_add_fuzz_feed(<name> TESTS <test executable> TEST <its .cpp> FEED <feed .cpp>
#                     [SOURCES <more files of the target>] LIBS <targets> [INSTRUMENT <libraries>])
# The target's entry is fuzz/<name>.cpp and its seeds fuzz/corpus/<name>/ in the
# feed's folder; the gtest gets the seed folder as FUZZ_CORPUS_DIR and is built
# in every build.
function(vyx_add_fuzz_feed name)
  cmake_parse_arguments(_f "" "TESTS;TEST;FEED" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  get_filename_component(dir ${_f_FEED} DIRECTORY)
  set(corpus ${dir}/fuzz/corpus/${name})
  set(shared ${_f_FEED} ${PROJECT_SOURCE_DIR}/tests/base/fuzzcheck.cpp)
  vyx_add_fuzz_target(${name} SOURCES ${dir}/fuzz/${name}.cpp ${shared} ${_f_SOURCES}
    LIBS ${_f_LIBS} INSTRUMENT ${_f_INSTRUMENT} CORPUS ${corpus})
  target_sources(${_f_TESTS} PRIVATE ${_f_TEST} ${shared} ${PROJECT_SOURCE_DIR}/tests/base/fuzzseeds.cpp)
  set_source_files_properties(${_f_TEST} PROPERTIES COMPILE_DEFINITIONS FUZZ_CORPUS_DIR="${corpus}")
endfunction()

# build/fuzz-targets.txt: "<target> <seed folder> [flags]" a line, read by scripts/fuzz.sh.
function(vyx_write_fuzz_list)
  if(NOT VYX_FUZZING)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY VYX_FUZZ_TARGETS)
  list(JOIN targets "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${text}\n")
endfunction()

# vyx_link_check: one program made of every object of every project library,
# so an undefined symbol anywhere fails its link, not only where some program
# happens to pull that object in (a static const member bound to a reference
# and never defined is referenced only at some compilers' levels and
# instrumentations). Built on request: scripts/test.sh builds it with clang.
function(vyx_add_link_check)
  set(libs)
  set(archives)
  foreach(dir IN LISTS VYX_LIBRARY_DIRS)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND libs ${t})
        list(APPEND archives $<TARGET_FILE:${t}>)
      endif()
    endforeach()
  endforeach()
  set(main ${CMAKE_BINARY_DIR}/vyx_link_check.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(vyx_link_check EXCLUDE_FROM_ALL ${main})
  # Every archive whole first; the targets after it bring their own libraries.
  target_link_libraries(vyx_link_check PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${libs})
endfunction()
