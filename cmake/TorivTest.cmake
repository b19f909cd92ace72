# One way to register a test, for tests/, tests/faults/ and tests/fuzz/.
#
#   toriv_add_test(<name> GTEST  [LINK <target>...] [LABELS <label>...] [ENVIRONMENT <var=value>...]
#                  [TIMEOUT <seconds>] [RUN_SERIAL])
#   toriv_add_test(<name> QTEST  [LINK <target>...] ...)
#   toriv_add_test(<name> COMMAND <command> [<arg>...] ...)
#
# GTEST builds <name>.cpp against GoogleTest (no Qt unless LINK brings it) and
# registers each of its cases; a case that calls GTEST_SKIP() shows as skipped.
# QTEST builds <name>.cpp as a Qt Test program and runs it on the offscreen
# platform. COMMAND registers a script or a program built elsewhere; exit
# status 77 marks it skipped, and its last line of output says why.
#
# Labels in use: x11 (starts Xvfb), wayland, a11y, package (builds and checks
# the Debian package), fuzz (a timed libFuzzer run), slow (half a minute or
# more). The quick loop leaves them out: ctest --preset dev -LE 'x11|wayland|a11y|package|fuzz|slow'.
include_guard(GLOBAL)

set(TORIV_SKIP_RETURN_CODE 77)

function(toriv_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;QTEST;RUN_SERIAL" "TIMEOUT" "LINK;COMMAND;LABELS;ENVIRONMENT")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "toriv_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    if(arg_GTEST)
        find_package(GTest REQUIRED)
        include(GoogleTest)
        add_executable(${name} ${name}.cpp)
        target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest_main)
        toriv_warnings(${name})
        # The cases' properties pass through a generated script, which keeps
        # no list: labels and variables are joined there one by one.
        set(properties SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
        if(arg_TIMEOUT)
            list(APPEND properties TIMEOUT ${arg_TIMEOUT})
        endif()
        if(arg_RUN_SERIAL)
            list(APPEND properties RUN_SERIAL TRUE)
        endif()
        list(LENGTH arg_LABELS n_labels)
        list(LENGTH arg_ENVIRONMENT n_environment)
        if(n_labels GREATER 1 OR n_environment GREATER 1)
            message(FATAL_ERROR "toriv_add_test(${name}): a GTEST program takes one label and one variable")
        endif()
        if(arg_LABELS)
            list(APPEND properties LABELS ${arg_LABELS})
        endif()
        if(arg_ENVIRONMENT)
            list(APPEND properties ENVIRONMENT ${arg_ENVIRONMENT})
        endif()
        # GoogleTest prints the reason of a GTEST_SKIP() above "[  SKIPPED ]".
        gtest_discover_tests(${name} PROPERTIES ${properties})
        return()
    endif()

    if(arg_QTEST)
        qt_add_executable(${name} ${name}.cpp)
        target_link_libraries(${name} PRIVATE ${arg_LINK} Qt6::Test)
        toriv_warnings(${name})
        add_test(NAME ${name} COMMAND ${name})
        list(PREPEND arg_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    elseif(arg_COMMAND)
        add_test(NAME ${name} COMMAND ${arg_COMMAND})
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${TORIV_SKIP_RETURN_CODE})
    else()
        message(FATAL_ERROR "toriv_add_test(${name}): GTEST, QTEST or COMMAND is needed")
    endif()
    if(arg_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
    endif()
    # No test sees the season files of the machine it runs on: the season
    # folders point at one that does not exist unless a test says otherwise.
    set(no_seasons ${PROJECT_BINARY_DIR}/tests/no-seasons)
    list(PREPEND arg_ENVIRONMENT XDG_DATA_HOME=${no_seasons} XDG_DATA_DIRS=${no_seasons})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    if(arg_RUN_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
