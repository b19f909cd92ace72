#!/bin/sh
# The Qt-free guard (cmake/QtFree.cmake) judges what a core library links and
# defines, never the folder the checkout lies in: from a folder named Qt/qt6,
# as many Qt developers keep their projects, the project configures, and a core
# library there that brings Qt in still stops the configure step.
#   qt_free_path_test.sh SOURCE_DIR CMAKE
set -eu
source_dir=$1
cmake=$2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The whole project, as a clone there would hold it.
checkout="$work/Qt/qt6/toriv"
mkdir -p "$checkout"
(cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$checkout" -xf -
"$cmake" -S "$checkout" -B "$checkout/build" -G Ninja -DBUILD_TESTING=OFF -DTORIV_BUILD_BENCH=OFF \
    >"$work/project.log" 2>&1 || fail "the project does not configure from $checkout: $(cat "$work/project.log")"
echo "the project configures from a folder Qt/qt6"

# One core library beside it, with what it links and defines.
guard="$work/Qt/qt6/guard"
mkdir -p "$guard"
: >"$guard/core.cpp"
qt_core_file="$(find /usr/lib -name 'libQt6Core.so' -print -quit 2>/dev/null)"
# LINK  DEFINE  (- for none)  expected: ok, or the words that stop the configure step
while IFS='|' read -r link define expected; do
    [ "$link" != QT_CORE_FILE ] || link="$qt_core_file"
    cat >"$guard/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(guard CXX)
function(toriv_warnings target)
endfunction()
include("$source_dir/cmake/QtFree.cmake")
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(qt_user INTERFACE)
target_link_libraries(qt_user INTERFACE Qt6::Core)
toriv_qt_free_library(core core.cpp)
if(NOT "$link" STREQUAL "-")
    target_link_libraries(core PUBLIC $link)
endif()
if(NOT "$define" STREQUAL "-")
    target_compile_definitions(core PUBLIC $define)
endif()
END
    rm -rf "$guard/build"
    status=0
    "$cmake" -S "$guard" -B "$guard/build" >"$work/guard.log" 2>&1 || status=$?
    what="LINK $link DEFINE $define"
    if [ "$expected" = ok ]; then
        [ "$status" -eq 0 ] || fail "$what: the configure step failed: $(cat "$work/guard.log")"
    else
        [ "$status" -ne 0 ] || fail "$what: the configure step passed"
        # CMake wraps its messages: the words are looked for across lines.
        tr -s '\n ' '  ' <"$work/guard.log" | grep -q "$expected" || fail "$what: no '$expected' in: $(cat "$work/guard.log")"
    fi
    echo "$what: $expected"
done <<'END'
-|-|ok
Qt6::Core|-|core must not use Qt, but it links Qt6::Core
qt_user|-|core must not use Qt, but it links Qt6::Core
QT_CORE_FILE|-|core must not use Qt, but it links .*libQt6Core
-|QT_NO_DEBUG|core must not use Qt, but core has INTERFACE_COMPILE_DEFINITIONS QT_NO_DEBUG
END
