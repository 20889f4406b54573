# Helpers shared by every folder: a folder is one library, its tests one executable.

# orv_folder_library(NAME [DEPS ...] [EXCLUDE file.cpp ...]): a static library of every .cpp in
# the calling folder but the excluded ones.
function(orv_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orv_driver_program(TARGET): for programs that drive the code under test (tests, and benchmarks,
# which a sanitizer build only compiles). Under the sanitizers their own code
# is compiled unoptimised: it is still checked, and the libraries it calls keep their options, but
# its large macro expansions cost a fifth of the -O1 time.
function(orv_driver_program target)
  if(ORV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# orv_fuzz_coverage(TARGET ...): libFuzzer's coverage counters on these libraries' code, in builds
# with ORV_FUZZ. Only code a fuzz target reads through gets them: every counter costs each run its
# bookkeeping, and counters on code every input runs the same way (object model, rendering) only
# slow the search.
function(orv_fuzz_coverage)
  if(ORV_FUZZ)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
  endif()
endfunction()

# orv_folder_tests(NAME [GL] [DEPS ...] [UNITY_SKIP file ...] [SLOW suite=seconds ...]): one
# GoogleTest executable of every .cpp in the calling folder. Unity builds (the CI configuration)
# merge the files in batches; a file whose file-local names clash with another file's is named
# after UNITY_SKIP and compiled on its own. GL marks a program whose tests draw through the GL
# driver. SLOW names suites whose cases take long (suite=tenths of a second a case) so that CTest
# starts their batches first.
function(orv_folder_tests name)
  cmake_parse_arguments(ARG "GL" "" "DEPS;UNITY_SKIP;SLOW" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  foreach(skip ${ARG_UNITY_SKIP})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${skip} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  orv_driver_program(${name})
  if(ORV_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM orv_test_pch)
    target_compile_options(${name} PRIVATE -pthread)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE ORV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # The GL driver (Mesa's llvmpipe) rasterises on the drawing thread in tests. Programs that draw
  # keep its shader cache in the test run's folder or one of their own (tests/GLTestShaderCache.cpp);
  # the others keep none (scripts/test turns it off for every program).
  # Programs that load the driver keep the exit-time leak check but not the sanitizer's record of
  # dynamic thread-local blocks: for a block the driver's libraries get from __tls_get_addr at an
  # address 16 past a page boundary, the runtime takes the bytes before it for an old glibc
  # header and records a range that starts nowhere (0x49a0 once), and the leak scan then faults
  # in its tracer ("Tracer caught signal 11"), now and then, after every test passed. Those blocks
  # are heap blocks the scan reaches anyway.
  if(ARG_GL)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/GLTestShaderCache.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/GLTestShaderCache.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set(modification "ASAN_OPTIONS=string_append::intercept_tls_get_addr=0")
  else()
    set(modification "MESA_SHADER_CACHE_DISABLE=set:true")
  endif()
  if(ORV_TEST_BATCH GREATER 0)
    orv_test_batches(${name} "${modification}" "${ARG_GL}" ${ARG_SLOW})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         PROPERTIES TIMEOUT 600 ENVIRONMENT LP_NUM_THREADS=0
                                    ENVIRONMENT_MODIFICATION ${modification})
  endif()
endfunction()

# orv_test_pch_anchor(): with ORV_TEST_PCH, one precompiled GoogleTest header that every test
# program reuses. Built once rather than once a program: each build of it costs as much as a
# test source. The anchor is a program compiled as the test programs are (position-independent
# executable code, the same optimisation), which a shared header needs.
function(orv_test_pch_anchor)
  if(NOT ORV_TEST_PCH)
    return()
  endif()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/orv_test_pch_anchor.cpp)
  file(GENERATE OUTPUT ${src} CONTENT "int main() { return 0; }\n")
  add_executable(orv_test_pch ${src})
  orv_driver_program(orv_test_pch)
  target_precompile_headers(orv_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  # A shared header is refused under other thread options, and the programs that draw a window
  # get -pthread from its libraries' flags: every program compiles with it.
  target_compile_options(orv_test_pch PRIVATE -pthread)
  target_link_libraries(orv_test_pch PRIVATE GTest::gtest GTest::gmock)
endfunction()

# With ORV_TEST_BATCH set to n (the CI configuration), a program's cases run in batches of at most n
# cases of one suite, one process each, instead of one process per case: a sanitizer process's
# start and a graphics device's are paid once a batch. The batches are listed when CTest starts
# (cmake/OrvTestBatches.cmake), as gtest_discover_tests lists cases.
function(orv_test_batches name modification gl)
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  # Costs in tenths of a second a case: a case that draws through the GL driver takes about a
  # second, most others a tenth of that.
  set(case_cost 1)
  if(gl)
    set(case_cost 10)
  endif()
  set(include_file ${dir}/${name}_batches_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(EXE [==[$<TARGET_FILE:${name}>]==])
set(OUT [==[${dir}/${name}_batches.cmake]==])
set(WORKDIR [==[${dir}]==])
set(MAX_CASES ${ORV_TEST_BATCH})
set(CASE_COST ${case_cost})
set(PROPERTIES [==[TIMEOUT 1800 ENVIRONMENT LP_NUM_THREADS=0 ENVIRONMENT_MODIFICATION [=[${modification}]=]]==])
set(SLOW [==[${ARGN}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/OrvTestBatches.cmake]==])
include([==[${dir}/${name}_batches.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
