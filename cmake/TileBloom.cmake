# The standard and RapidJSON headers most of the sources parse, compiled once per build instead
# of once per source: the engine compiles them and every library on the engine reuses its copy;
# the development server, built without the engine's flags, compiles its own. Only headers that
# never change belong here: a header of ours would rebuild every source whenever it changed.
set(TB_PRECOMPILED_HEADERS
    <algorithm> <any> <coroutine> <deque> <functional> <map> <memory> <mutex> <optional>
    <string> <string_view> <unordered_map> <vector> <rapidjson/document.h>)

# tb_library(<name> DIR <folder> [EXCLUDE <regex>...] [DEPS <targets>...] [PRECOMPILE <headers>...])
# One library per source folder, made of every .cpp below it. Headers are included as
# "folder/file.h" from the project root. A library with PRECOMPILE compiles those headers once
# for its sources; one on the engine without it reuses the engine's.
function(tb_library name)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;DEPS;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_PRECOMPILE)
      target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE})
    elseif(tb_engine IN_LIST ARG_DEPS)
      target_precompile_headers(${name} REUSE_FROM tb_engine)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The headers nearly every test file parses: the test harness compiles them once and every test
# program built on the harness reuses that copy (tb_test_suite). A program without the harness
# is built with other flags, which the compiler would refuse the copy for.
set(TB_TEST_PRECOMPILED_HEADERS ${TB_PRECOMPILED_HEADERS} <gtest/gtest.h>)

# tb_test_suite(<name> DIR <folder> [DEPS <targets>...])
# One GoogleTest program per test folder; every test case becomes a CTest test with a time-out.
function(tb_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(tb_test_harness IN_LIST ARG_DEPS)
    target_precompile_headers(${name} REUSE_FROM tb_test_harness)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES TIMEOUT 120 ENVIRONMENT "TB_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
