# One way to register a test, for every folder that has tests.
#
#   toriv_add_test(<name> GTEST [LINK <target>...])
#   toriv_add_test(<name> QTEST [LINK <target>...] [<option>...])
#   toriv_add_test(<name> COMMAND <command> [<arg>...] [<option>...])
#     options: LABELS <label>... ENVIRONMENT <var=value>... TIMEOUT <seconds> RUN_SERIAL
#
# GTEST builds <name>.cpp against GoogleTest (no Qt unless LINK brings it) and
# registers each of its cases; a case that calls GTEST_SKIP() shows as skipped.
# QTEST builds <name>.cpp as a Qt Test program and runs it on the offscreen
# platform. COMMAND registers a script or a program built elsewhere; exit
# status 77 marks it skipped, and its last line of output says why.
#
# Labels in use: x11 (starts Xvfb), wayland, a11y, package (builds and checks
# the Debian package), fuzz (a timed libFuzzer run). The quick loop leaves
# them out: ctest --preset dev -LE 'x11|wayland|a11y|package|fuzz'.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

set(TORIV_SKIP_RETURN_CODE 77)

function(toriv_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;QTEST;RUN_SERIAL" "TIMEOUT" "LINK;COMMAND;LABELS;ENVIRONMENT")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "toriv_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    if(arg_GTEST)
        # Its cases are found at build time, past the reach of set_tests_properties().
        if(arg_LABELS OR arg_ENVIRONMENT OR arg_TIMEOUT OR arg_RUN_SERIAL)
            message(FATAL_ERROR "toriv_add_test(${name}): a GTEST program takes LINK only")
        endif()
        find_package(GTest REQUIRED)
        include(GoogleTest)
        add_executable(${name} ${name}.cpp)
        target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest_main)
        # A GoogleTest program declares no Qt object, whatever it links.
        set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        toriv_warnings(${name})
        # The tests of the Qt-free core share their precompiled header.
        get_property(qt_free GLOBAL PROPERTY TORIV_QT_FREE_LIBRARIES)
        set(with_qt OFF)
        foreach(library IN LISTS arg_LINK)
            if(NOT library IN_LIST qt_free)
                set(with_qt ON)
            endif()
        endforeach()
        if(NOT with_qt)
            toriv_precompile_test(${name})
        endif()
        # GoogleTest prints the reason of a GTEST_SKIP() above "[  SKIPPED ]".
        gtest_discover_tests(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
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
