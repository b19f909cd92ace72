# Every header of the program compiles on its own: for each header listed
# among a target's sources in the program's rooms (not tests/, bench/,
# tools/ or packaging/), a file that includes only that header is compiled
# with the target's own include folders, definitions and options, into an
# object library <target>_headers that the default build makes. A header
# that leans on what its includer happened to include first fails the build.
#
#   toriv_check_headers()   at the end of the top-level CMakeLists.txt
include_guard(GLOBAL)

option(TORIV_CHECK_HEADERS "Compile every header of the program on its own" OFF)

function(_toriv_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _toriv_targets_below(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(toriv_check_headers)
    if(NOT TORIV_CHECK_HEADERS)
        return()
    endif()
    _toriv_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE room)
        if(room MATCHES "^(tests|bench|tools|packaging|data)(/|$)")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        set(units)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.h$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE header)
            cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
            string(MAKE_C_IDENTIFIER ${name} id)
            set(unit ${PROJECT_BINARY_DIR}/header_check/${target}/${id}.cpp)
            file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${name}\"\n")
            list(APPEND units ${unit})
        endforeach()
        if(NOT units)
            continue()
        endif()
        add_library(${target}_headers OBJECT ${units})
        target_include_directories(${target}_headers PRIVATE ${PROJECT_SOURCE_DIR}
                                   $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
        target_compile_options(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
        set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        # Generated headers (the reader's version) come first.
        add_dependencies(${target}_headers ${target})
    endforeach()
endfunction()
