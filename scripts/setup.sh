#!/bin/sh
# Installs what the calendar needs on Debian 12 (bookworm) or 13 (trixie),
# skipping what is already there, for one purpose:
#   scripts/setup.sh run       build the program and run it (scripts/run.sh)
#   scripts/setup.sh package   that, and make the Debian package (scripts/package.sh)
#   scripts/setup.sh [test]    all of it, and every test (scripts/test.sh; the default)
# Names are Debian's unversioned ones, which each release points at its own
# compiler and Qt. Runs apt-get through sudo when not root.
set -eu

# Building the program and its tools, reading season files (iCalendar, and
# ICU for the zones they name; BLAKE2 for the key of the shipped seasons'
# cache), and drawing on X11 or Wayland in Japanese,
# Qt's own texts included.
run="
    cmake
    ninja-build
    g++
    pkg-config
    libical-dev
    libb2-dev
    libicu-dev
    qt6-base-dev
    libgl-dev
    qt6-wayland
    qt6-translations-l10n
    fonts-ipafont-gothic
"
# The Debian package: dpkg-shlibdeps works out its Qt dependencies.
package="
    dpkg-dev
    file
"
# The tests: the core's test and benchmark libraries; X11 with a window
# manager and a Wayland compositor to show the real window on; the
# accessibility bus and a screen reader's view of it; the package's checkers,
# and gio for what a desktop offers for a media type; clang for the fuzzer
# and the sanitizers; a mount namespace for the file system faults; git for
# the check of the fresh-root script's mounts on a checkout; the system's
# certificates and openssl for the feeds' local HTTPS server and its CA;
# python3-dbusmock's notification server, which logs each notification and
# clicks on it, and dunst, a real one driven with dunstctl and read back
# over the bus through python3-dbus, for the reminders' companion on a
# private session bus; man, to read the manual page as a user does with
# and without a locale.
test="
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libx11-dev
    libxdamage-dev
    xvfb
    xauth
    x11-utils
    openbox
    wmctrl
    xdotool
    weston
    dbus
    dbus-daemon
    dbus-x11
    at-spi2-core
    python3
    python3-pyatspi
    python3-dbusmock
    python3-dbus
    dunst
    lintian
    man-db
    desktop-file-utils
    libglib2.0-bin
    appstream
    clang
    libclang-rt-dev
    util-linux
    git
    ca-certificates
    openssl
"

case "${1:-test}" in
    run) packages="$run" ;;
    package) packages="$run $package" ;;
    test) packages="$run $package $test" ;;
    *)
        echo "usage: $0 [run|package|test]" >&2
        exit 2
        ;;
esac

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

# One apt at a time: CI sets up the host while the fresh roots' tools are
# installed, and apt-get update fails at once on another's lock (for the
# dpkg lock apt can wait, up to DPkg::Lock::Timeout).
apt_get() {
    if command -v flock >/dev/null 2>&1 && [ -d /run/lock ]; then
        $as_root env DEBIAN_FRONTEND=noninteractive flock /run/lock/toriv-apt.lock \
            apt-get -o DPkg::Lock::Timeout=600 "$@"
    else
        $as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
    fi
}

echo "setup: installing$missing"
apt_get update -q
# shellcheck disable=SC2086
apt_get install -y -q --no-install-recommends $missing
