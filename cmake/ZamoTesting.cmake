# zamo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [SERIAL] [PREFIX <text>]
#               [PROCESSORS <n>])
#
# One GoogleTest executable per component. Every test case runs in its own process (ctest -j safe)
# and gets a private runtime folder and registry from the shared test main (winsys_testmain). PREFIX is
# put in front of every test name (so that `ctest -R <prefix>` selects a component). Besides, the
# program runs once whole as the test `whole.<name>` (label `whole`): tests must not depend on running
# alone (`ctest -LE whole` leaves these out). PROCESSORS tells ctest -j how many cores each test keeps
# busy (a test that runs several programs at once), so that a parallel run does not overcommit them.
function(zamo_add_test name)
  if(NOT ZAMO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "PREFIX;PROCESSORS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} winsys_testmain GTest::gtest GTest::gmock)
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "ZAMO_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    "ZAMO_LIB_DIR=${CMAKE_BINARY_DIR}/lib"
    "ZAMO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(props TIMEOUT 300)
  if(T_PROCESSORS)
    list(APPEND props PROCESSORS ${T_PROCESSORS})
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Listing a program's tests builds its tables of cases, which takes seconds in the sanitizer build on
  # a busy machine: a listing cut short would leave ctest without any test.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${T_PREFIX}"
    TEST_LIST ${name}_TESTS PROPERTIES ${props})
  # List-valued properties do not survive gtest_discover_tests' PROPERTIES (each item becomes an argument
  # of its own): a second include file, read after the discovered tests exist, sets them whole.
  set(list_properties "${CMAKE_CURRENT_BINARY_DIR}/${name}_list_properties.cmake")
  file(WRITE "${list_properties}"
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\" LABELS \"${labels}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${list_properties}")

  add_test(NAME whole.${name} COMMAND ${name})
  set_tests_properties(whole.${name} PROPERTIES ENVIRONMENT "${env}" LABELS whole TIMEOUT 1800)
  if(T_PROCESSORS)
    set_tests_properties(whole.${name} PROPERTIES PROCESSORS ${T_PROCESSORS})
  endif()
  if(T_SERIAL)
    set_tests_properties(whole.${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# zamo_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(zamo_add_bench name)
  if(NOT ZAMO_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
