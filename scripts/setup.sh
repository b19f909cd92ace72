#!/bin/sh
# Installs what building, running and testing the calendar needs on Debian 12,
# skipping what is already there. Runs apt-get through sudo when not root.
set -eu

packages="
    ca-certificates
    cmake
    ninja-build
    g++
    pkg-config
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    qt6-base-dev
    libgl-dev
    fonts-ipafont-gothic
    xvfb
    xauth
    openbox
    wmctrl
    xdotool
    x11-utils
    dpkg-dev
    file
    lintian
    desktop-file-utils
    appstream
    clang-14
    libclang-rt-14-dev
    libx11-dev
    libxdamage-dev
    util-linux
"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "setup: need root or sudo to install:$missing" >&2
    exit 1
fi

echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
