# Runs one script test program through scriptrun and compares what it writes with the program's
# expected outputs: stdout with <name>.out, stderr with <name>.err (empty when there is none). A
# program with an expected error must end with a non-zero exit code, any other with 0.
# With MOVIE_FRAMES and MOVIE_STEP the program is played as a movie for that many advances of that
# many seconds of movie time. With EXPECTED_CODE the exit code must be that one instead (programs
# whose expected stderr holds only warnings end with 0). RUNNER_FLAGS (a command line) goes to
# scriptrun before the rest: the program's limits.
separate_arguments(runner_flags UNIX_COMMAND "${RUNNER_FLAGS}")
set(mode "")
if(DEFINED MOVIE_FRAMES)
  set(mode --movie ${MOVIE_FRAMES} ${MOVIE_STEP})
endif()
# stdout goes through a file and is compared as bytes: execute_process drops NUL characters from
# what it captures, and a trace may print them.
set(temp_dir /tmp)
if(DEFINED ENV{TMPDIR})
  set(temp_dir $ENV{TMPDIR})
endif()
string(RANDOM LENGTH 16 tag)
set(out_file ${temp_dir}/scriptrun-${tag}.out)
execute_process(COMMAND ${RUNNER} ${runner_flags} ${mode} ${PROGRAM} OUTPUT_FILE ${out_file} ERROR_VARIABLE err RESULT_VARIABLE code)
file(READ ${out_file} out_bytes HEX)
file(READ ${out_file} out)
file(REMOVE ${out_file})
file(READ ${EXPECTED_OUT} want_bytes HEX)
file(READ ${EXPECTED_OUT} want_out)
set(want_err "")
if(EXISTS ${EXPECTED_ERR})
  file(READ ${EXPECTED_ERR} want_err)
endif()
set(failed "")
if(NOT out_bytes STREQUAL want_bytes)
  string(APPEND failed "stdout differs:\n--- got\n${out}--- expected\n${want_out}")
endif()
if(NOT err STREQUAL want_err)
  string(APPEND failed "stderr differs:\n--- got\n${err}--- expected\n${want_err}")
endif()
if(DEFINED EXPECTED_CODE)
  if(NOT code EQUAL EXPECTED_CODE)
    string(APPEND failed "exit code ${code}, expected ${EXPECTED_CODE}\n")
  endif()
elseif(want_err STREQUAL "" AND NOT code EQUAL 0)
  string(APPEND failed "exit code ${code}, expected 0\n")
elseif(NOT want_err STREQUAL "" AND code EQUAL 0)
  string(APPEND failed "exit code 0 for a program that fails\n")
endif()
if(failed)
  message(FATAL_ERROR "${PROGRAM}\n${failed}")
endif()
