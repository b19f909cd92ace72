# Run by toriv_qt_free_library() at build time: compiles a file holding
# #include <QString> with LIBRARY's include folders and definitions, and
# fails if it compiles. CXX, FLAGS, INCLUDES, DEFINITIONS, LIBRARY, STAMP.
get_filename_component(dir "${STAMP}" DIRECTORY)
set(probe "${dir}/${LIBRARY}_qt_probe.cpp")
file(WRITE "${probe}" "#include <QString>\nint main() { return QString().size(); }\n")

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(args ${flags} -std=c++20 -fsyntax-only)
foreach(include IN LISTS INCLUDES)
    list(APPEND args "-I${include}")
endforeach()
foreach(definition IN LISTS DEFINITIONS)
    list(APPEND args "-D${definition}")
endforeach()

execute_process(COMMAND "${CXX}" ${args} "${probe}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} can include <QString>: Qt has reached the Qt-free core")
endif()
if(NOT out MATCHES "QString")
    message(FATAL_ERROR "the Qt probe for ${LIBRARY} failed for another reason:\n${out}")
endif()
file(TOUCH "${STAMP}")
