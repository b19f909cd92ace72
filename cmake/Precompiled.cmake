# The headers that nearly every file of a library parses, the standard
# library's and, for the Qt shells, Qt's, are parsed once per library into a
# precompiled header rather than once per file: that parsing was most of a
# Qt file's compile time, and a third of a core file's.
#
#   toriv_precompile(<target> [QT_CORE] [QT_DBUS] [QT_NETWORK] [QT_WIDGETS])
#   toriv_precompile_test(<target>)   a test program, see below
#
# A file still includes what it uses: the precompiled header is only a
# shortcut, and the header check (HeaderCheck.cmake) compiles every header
# alone without it. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without.
include_guard(GLOBAL)

set(TORIV_STD_HEADERS
    <algorithm> <array> <chrono> <cstddef> <cstdint> <cstdio> <cstring> <filesystem>
    <functional> <map> <memory> <optional> <set> <span> <string> <string_view>
    <system_error> <utility> <variant> <vector>)
set(TORIV_QT_CORE_HEADERS <QCoreApplication> <QFile> <QObject> <QString> <QStringList> <QTimer>)
set(TORIV_QT_DBUS_HEADERS <QDBusConnection> <QDBusMessage> <QDBusPendingReply>)
set(TORIV_QT_NETWORK_HEADERS <QNetworkAccessManager> <QNetworkReply> <QUrl>)
set(TORIV_QT_WIDGETS_HEADERS <QApplication> <QLabel> <QPainter> <QWidget>)

function(toriv_precompile target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT_CORE;QT_DBUS;QT_NETWORK;QT_WIDGETS" "" "")
    set(headers ${TORIV_STD_HEADERS})
    foreach(part IN ITEMS CORE DBUS NETWORK WIDGETS)
        if(arg_QT_${part})
            list(APPEND headers ${TORIV_QT_${part}_HEADERS})
        endif()
    endforeach()
    # A library of one or two files would spend on the header what it saves.
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources files)
    if(files GREATER_EQUAL 3)
        target_precompile_headers(${target} PRIVATE ${headers})
    endif()
endfunction()

# A test is one file, so a header of its own would be parsed as often as
# without one. The tests without Qt share one instead, made by a target of
# their own with the same flags (the tests' folder's, GoogleTest's): a
# program whose flags differ, by linking Qt, say, builds without it.
function(toriv_precompile_test target)
    if(NOT TARGET toriv_test_headers)
        find_package(GTest REQUIRED)
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/toriv_test_headers.cpp CONTENT "// the tests' shared precompiled header\n")
        add_library(toriv_test_headers OBJECT ${PROJECT_BINARY_DIR}/toriv_test_headers.cpp)
        target_link_libraries(toriv_test_headers PRIVATE GTest::gtest)
        set_target_properties(toriv_test_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        toriv_warnings(toriv_test_headers)
        target_precompile_headers(toriv_test_headers PRIVATE ${TORIV_STD_HEADERS} <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} REUSE_FROM toriv_test_headers)
endfunction()
