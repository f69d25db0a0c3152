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
  foreach(pattern IN LISTS ARG_EXCLUDE TB_PLATFORM_EXCLUDE)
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

# The exit status by which a test program says that every case it ran skipped (tests/main).
set(TB_TEST_ALL_SKIPPED 77)

# tb_test_suite(<name> DIR <folder> [DEPS <targets>...])
# One GoogleTest program per test folder. Each of its test suites becomes a CTest test with a
# time-out, written after each link by cmake/gtest_suites.cmake; before the first build CTest
# lists the program as <name>_NOT_BUILT.
function(tb_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock tb_test_main)
  if(tb_test_harness IN_LIST ARG_DEPS)
    target_precompile_headers(${name} REUSE_FROM tb_test_harness)
  endif()
  # A suite's limit covers all of its cases: the slowest suites (whole levels played, against a
  # server) take some 25 s on two idle cores and several times that on two busy ones.
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DOUT=${suites}
            -DWORKING_DIRECTORY=${PROJECT_SOURCE_DIR} -DTIMEOUT=300
            -DSKIP_RETURN_CODE=${TB_TEST_ALL_SKIPPED} -DENVIRONMENT=TB_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake
    VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include}"
    "if(EXISTS [==[${suites}]==])\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
