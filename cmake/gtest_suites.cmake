# Writes the CTest tests of one GoogleTest program: one test per test suite, which runs every case
# of that suite in one process. (Started once per case, the sanitizer build's programs spent more
# time starting than testing.) Run after each link of the program (tb_test_suite):
#   cmake -DPROGRAM=<file> -DOUT=<file> -DWORKING_DIRECTORY=<dir> -DTIMEOUT=<seconds>
#         -DSKIP_RETURN_CODE=<status> -DENVIRONMENT=<list> -P gtest_suites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}" OUTPUT_VARIABLE listing ERROR_VARIABLE errors
  RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# A suite's line is its name and a dot ("Board.", "AllMessages/Messages.  # TypeParam..."); its
# cases follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND tests
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " TIMEOUT ${TIMEOUT} SKIP_RETURN_CODE ${SKIP_RETURN_CODE} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  endif()
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test suite:\n${listing}")
endif()
file(WRITE "${OUT}" "${tests}")
