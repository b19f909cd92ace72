# The Qt-free core: every library made with toriv_qt_free_library() (the
# README and HACKING.md name them as they are today).
#
#   toriv_qt_free_library(<name> <source>... [LINK <core library>...])
#
# makes a static library that must never see Qt, wherever it is added and
# whatever was found before it. Two guards keep it so:
#  - at the end of configuring, its links (followed through every library
#    they bring) and their definitions are searched for Qt, and the
#    configure step fails on a match;
#  - at build time, before the library is compiled, the compiler is run with
#    the library's own include folders on a file that includes <QString>:
#    the build fails if that compiles. This one also catches Qt's include
#    folders, which the first cannot tell from a checkout under ~/Qt.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

function(toriv_qt_free_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
    add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_LINK})
    # Qt's code generators stay off, even after qt_standard_project_setup().
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    toriv_warnings(${name})
    toriv_precompile(${name})
    set_property(GLOBAL APPEND PROPERTY TORIV_QT_FREE_LIBRARIES ${name})

    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_has_no_qt.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND}
            -DCXX=${CMAKE_CXX_COMPILER} "-DFLAGS=${CMAKE_CXX_FLAGS}"
            "-DINCLUDES=$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>"
            "-DDEFINITIONS=$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>"
            -DLIBRARY=${name} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/QtFreeProbe.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/cmake/QtFreeProbe.cmake
        COMMENT "Checking that ${name} cannot include Qt"
        VERBATIM)
    add_custom_target(${name}_has_no_qt DEPENDS ${stamp})
    add_dependencies(${name} ${name}_has_no_qt)
endfunction()

# Anything of Qt, by what it is rather than where it lies: a checkout may
# well sit in ~/Qt or ~/src/qt6, so include folders (which hold the
# checkout's path) are left to the compile probe, and a library file is
# judged by its own name, never by its folder.
#  - a linked target or file: Qt6::Core, Qt::Widgets, libQt6Core.so, -lQt6Core;
#  - a definition or an option defining one: QT_CORE_LIB, -DQT_NO_DEBUG.
set(TORIV_QT_TARGET_PATTERN "(^|[^A-Za-z])Qt[0-9]*::")
set(TORIV_QT_FILE_PATTERN "^(-l|lib)?Qt[0-9]*[A-Z][A-Za-z]*([.]|$)")
set(TORIV_QT_DEFINITION_PATTERN "^(-D)?QT_[A-Z]")

function(_toriv_check_qt_free)
    get_property(libraries GLOBAL PROPERTY TORIV_QT_FREE_LIBRARIES)
    foreach(library IN LISTS libraries)
        set(seen)
        set(queue ${library})
        while(queue)
            list(POP_FRONT queue item)
            if(item IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${item})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            get_filename_component(linked "${item}" NAME)
            if(item MATCHES "${TORIV_QT_TARGET_PATTERN}" OR linked MATCHES "${TORIV_QT_FILE_PATTERN}")
                message(FATAL_ERROR "${library} must not use Qt, but it links ${item}")
            endif()
            if(NOT TARGET ${item})
                continue()
            endif()
            get_target_property(type ${item} TYPE)
            set(properties INTERFACE_LINK_LIBRARIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
            get_target_property(imported ${item} IMPORTED)
            if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
                list(APPEND properties LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS AUTOMOC AUTOUIC AUTORCC)
            endif()
            foreach(property IN LISTS properties)
                get_target_property(value ${item} ${property})
                if(NOT value)
                    continue()
                endif()
                if(property MATCHES "^AUTO")
                    message(FATAL_ERROR "${library} must not use Qt, but ${item} has ${property} on")
                endif()
                if(property MATCHES "LINK_LIBRARIES$")
                    list(APPEND queue ${value})
                    continue()
                endif()
                foreach(entry IN LISTS value)
                    if(entry MATCHES "${TORIV_QT_DEFINITION_PATTERN}")
                        message(FATAL_ERROR "${library} must not use Qt, but ${item} has ${property} ${entry}")
                    endif()
                endforeach()
            endforeach()
        endwhile()
    endforeach()
endfunction()

# At the end of the top folder, when every subfolder has had its say.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _toriv_check_qt_free)
