#!/bin/sh
# No binary the build makes has an empty entry in its run path: to the
# loader an empty entry is the current folder, so a program run from the
# build tree would look for each library there first (a slower start, and a
# library planted in the current folder would be loaded).
#   run_path_test.sh BUILD_DIR
set -eu
build="$1"
command -v readelf >/dev/null || { echo "readelf is missing (binutils)"; exit 77; }
checked=0
bad=""
for f in $(find "$build" -type f -perm -u+x ! -path '*/CMakeFiles/*' ! -name '*.sh' ! -name '*.py'); do
    head -c 4 "$f" | grep -q 'ELF' || continue
    checked=$((checked + 1))
    path="$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')"
    [ -n "$path" ] || continue
    case ":$path:" in
    *::*) bad="$bad
$f: $path" ;;
    esac
done
[ "$checked" -gt 0 ] || { echo "no binary found under $build"; exit 1; }
if [ -n "$bad" ]; then
    echo "binaries with an empty run-path entry:$bad"
    exit 1
fi
echo "$checked binaries, none with an empty run-path entry"
