# quorvale_test, the one way a test is declared, and the one time scale every test's deadlines follow.
# Included by tests/CMakeLists.txt before anything declares a test (the Windows build's tests too), and
# by tests/scripts/quorvale_test_test.sh, which checks that it refuses what it does not know.

# Every deadline of a test is its own budget times this factor, so that a slower machine is given
# more time by one setting rather than by editing the budgets.
set(QUORVALE_TIME_SCALE "$ENV{QUORVALE_TIME_SCALE}" CACHE STRING
    "The factor every test's budget is multiplied by (1, 2, 1.5: at most one decimal); empty: 1")
# What CTest allows beyond the scaled budget: the watchdog that ends a test at its budget leaves the
# test this long to clean up and report before CTest kills it.
set(QUORVALE_TIMEOUT_MARGIN 30)

# The scale in tenths, as CMake's arithmetic is integral.
set(_quorvale_scale "${QUORVALE_TIME_SCALE}")
if(_quorvale_scale STREQUAL "")
  set(_quorvale_scale 1)
endif()
if(NOT _quorvale_scale MATCHES "^([0-9]+)(\\.([0-9]))?$")
  message(FATAL_ERROR "QUORVALE_TIME_SCALE is '${QUORVALE_TIME_SCALE}': give a number such as 1, 2 or 1.5 (at most one decimal)")
endif()
set(_quorvale_units "${CMAKE_MATCH_1}")
set(_quorvale_tenths "${CMAKE_MATCH_3}")
if(_quorvale_tenths STREQUAL "")
  set(_quorvale_tenths 0)
endif()
math(EXPR QUORVALE_TIME_SCALE_TENTHS "${_quorvale_units} * 10 + ${_quorvale_tenths}")
if(QUORVALE_TIME_SCALE_TENTHS EQUAL 0)
  message(FATAL_ERROR "QUORVALE_TIME_SCALE is 0: no test would have any time")
endif()
# What a COMMAND test is handed as QUORVALE_TIME_SCALE, for the deadlines of the waits inside it.
set(QUORVALE_TEST_TIME_SCALE "${_quorvale_scale}")

# Properties for tests that run Mesa in their process. With GCC 12's LeakSanitizer the exit-time
# scan of the driver threads' dynamic TLS can fault, so leak checking is off there; address and
# undefined-behaviour checks stay on.
set(QUORVALE_GL_TEST_PROPERTIES LABELS gl)
if(QUORVALE_SANITIZE)
  list(APPEND QUORVALE_GL_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
endif()

# quorvale_test(NAME [GL] [PACE] [LABEL label] [LABELS label...] [BUDGET seconds] [ENVIRONMENT VAR=value...]
#               [PROPERTIES property value...] SOURCES file... [LIBRARIES target...] | COMMAND argument...)
# With SOURCES, a GoogleTest program NAME whose cases become tests; with COMMAND, one test running it
# with the ENVIRONMENT given. GL marks a test that runs Mesa in its process: label gl and the
# properties above. Otherwise the labels are LABEL and LABELS (unit by default). PACE marks a test that
# judges the game's speed: it runs alone, so that nothing else of the run competes with it.
# BUDGET is the time the test needs on an ordinary machine: scaled by QUORVALE_TIME_SCALE, it is handed
# to a COMMAND test as QUORVALE_TEST_SECONDS (its watchdog's deadline), and CTest's timeout is that
# plus QUORVALE_TIMEOUT_MARGIN. Every COMMAND test is handed the factor itself as QUORVALE_TIME_SCALE,
# which the deadlines of its waits are multiplied by. An argument it does not know stops the configure.
function(quorvale_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GL;PACE" "LABEL;BUDGET" "LABELS;ENVIRONMENT;SOURCES;LIBRARIES;COMMAND;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    list(JOIN arg_UNPARSED_ARGUMENTS " " unknown)
    message(FATAL_ERROR "quorvale_test(${name}): unknown arguments: ${unknown}")
  endif()
  if(NOT arg_SOURCES AND NOT arg_COMMAND)
    message(FATAL_ERROR "quorvale_test(${name}): neither SOURCES nor COMMAND")
  endif()
  set(labels ${arg_LABEL} ${arg_LABELS})
  set(properties)
  if(arg_GL)
    set(properties ${QUORVALE_GL_TEST_PROPERTIES})
  elseif(NOT labels)
    set(properties LABELS unit)
  elseif(arg_SOURCES)
    set(properties LABELS ${arg_LABEL})
  endif()
  set(seconds)
  if(DEFINED arg_BUDGET)
    if(NOT arg_BUDGET MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "quorvale_test(${name}): BUDGET '${arg_BUDGET}' is not a number of seconds")
    endif()
    # Rounded up, so that a scale above 1 never takes a second away.
    math(EXPR seconds "(${arg_BUDGET} * ${QUORVALE_TIME_SCALE_TENTHS} + 9) / 10")
    math(EXPR timeout "${seconds} + ${QUORVALE_TIMEOUT_MARGIN}")
    list(APPEND properties TIMEOUT ${timeout})
  endif()
  if(arg_PACE)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  list(APPEND properties ${arg_PROPERTIES})
  if(arg_SOURCES)
    if(arg_ENVIRONMENT OR arg_LABELS OR arg_COMMAND)
      message(FATAL_ERROR "quorvale_test(${name}): ENVIRONMENT, LABELS and COMMAND are for COMMAND tests")
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
    quorvale_warnings(${name})
    # Listed when ctest starts rather than after the build, whose step would leave a file CMake allows
    # no build step to leave under a folder whose name holds '#'.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
  else()
    if(arg_LIBRARIES)
      message(FATAL_ERROR "quorvale_test(${name}): LIBRARIES is for SOURCES tests")
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
    # Lists, which set_tests_properties would flatten.
    if(labels AND NOT arg_GL)
      set_property(TEST ${name} PROPERTY LABELS ${labels})
    endif()
    if(arg_ENVIRONMENT)
      set_property(TEST ${name} PROPERTY ENVIRONMENT ${arg_ENVIRONMENT})
    endif()
    if(seconds)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION QUORVALE_TEST_SECONDS=set:${seconds})
    endif()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION QUORVALE_TIME_SCALE=set:${QUORVALE_TEST_TIME_SCALE})
    # A script a test runs stops where it would install a package (tests/scripts/no_install_test.sh).
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION QUORVALE_NO_INSTALL=set:1)
  endif()
endfunction()
