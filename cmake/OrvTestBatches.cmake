# Run by CTest (through a directory's TEST_INCLUDE_FILES) before the tests: lists the cases of a
# GoogleTest program and writes one CTest test per batch of cases into OUT, unless OUT is newer than
# the program. A batch is the cases of one suite, at most MAX_CASES of them, run by one process
# (a suite's fixture may then share what its cases only read, such as a graphics device); a batch's
# name is "<suite>.<first case>+<count>" ("<suite>.<case>" for a batch of one).
# The including file sets EXE, OUT, WORKDIR, MAX_CASES, PROPERTIES (the text of the properties
# every batch gets), CASE_COST and SLOW. A batch's COST is its case count times CASE_COST (the
# program's usual tenths of a second a case), or times what SLOW gives its suite in a pair
# "<suite>=<tenths>": on a fresh tree CTest has no timing of an earlier run and starts the
# costliest batches first, so that no long one is left to run alone at the end.

if(EXISTS "${OUT}" AND "${OUT}" IS_NEWER_THAN "${EXE}")
  return()
endif()
# A program not built is a test that fails, as its cases would.
if(NOT EXISTS "${EXE}")
  get_filename_component(program "${EXE}" NAME)
  file(WRITE "${OUT}" "add_test([==[${program}.NOT_BUILT]==] [==[${EXE}]==])\n")
  return()
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 120
                OUTPUT_VARIABLE listing RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${code}):\n${listing}")
endif()

set(script "")
set(suite "")
set(cases "")
set(max "${MAX_CASES}")

function(orv_cost_of suite out)
  set(cost ${CASE_COST})
  foreach(entry ${SLOW})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 seconds)
    if(suite STREQUAL name)
      set(cost ${seconds})
    endif()
  endforeach()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()

# Appends the add_test lines of the gathered cases of a suite, in batches of at most max.
macro(orv_flush_suite)
  list(LENGTH cases count)
  if(count GREATER 0)
    orv_cost_of("${suite}" per_case)
    set(start 0)
    while(start LESS count)
      math(EXPR left "${count} - ${start}")
      set(n ${max})
      if(left LESS n)
        set(n ${left})
      endif()
      list(SUBLIST cases ${start} ${n} batch)
      list(GET batch 0 first)
      set(filter "")
      foreach(c ${batch})
        string(APPEND filter "${suite}.${c}:")
      endforeach()
      string(REGEX REPLACE ":$" "" filter "${filter}")
      if(n EQUAL 1)
        set(name "${suite}.${first}")
      else()
        set(name "${suite}.${first}+${n}")
      endif()
      string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] ${PROPERTIES})\n")
      math(EXPR cost "${per_case} * ${n}")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES COST ${cost})\n")
      math(EXPR start "${start} + ${n}")
    endwhile()
  endif()
  set(cases "")
endmacro()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line ${lines})
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(next "${CMAKE_MATCH_1}")
    orv_flush_suite()
    set(suite "${next}")
  elseif(line MATCHES "^  ([^ ]+)")
    set(test "${CMAKE_MATCH_1}")
    # Disabled cases stay out of the batches, as they stay out of a plain run.
    if(NOT suite MATCHES "^DISABLED_" AND NOT test MATCHES "^DISABLED_")
      list(APPEND cases "${test}")
    endif()
  endif()
endforeach()
orv_flush_suite()
file(WRITE "${OUT}" "${script}")
