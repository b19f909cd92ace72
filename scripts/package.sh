#!/bin/sh
# Set-up, a Release build installed to /usr, and the Debian package, in one
# command. Ends by printing the package's path.
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh package
cmake --preset package
cmake --build --preset package
rm -f build/package/toriv_*.deb
cpack --preset package
ls "$(pwd)"/build/package/toriv_*.deb
