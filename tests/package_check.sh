#!/bin/sh
# Builds the Debian package as scripts/package.sh does (the package preset),
# but in a tree of its own inside the test's build folder, and checks it as
# Debian's tools and a desktop see it: lintian, desktop-file-validate and
# appstreamcli on what was built, then the files unpacked into a scratch root,
# where the menu entry's Exec, Icon and StartupWMClass must lead to the
# program, its 32x32 icon and its window. Installs nothing: the tools come
# from scripts/setup.sh test.
#   package_check.sh WORK_DIR
set -eu
work_dir="$1"
cd "$(dirname "$0")/.."
. tests/lib/display.sh

fail() {
    echo "package_check: $*" >&2
    exit 1
}

scratch="$(mktemp -d)"
work="$scratch"
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    stop_displays
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

# The Release tree stays between runs so that a rebuild is quick; only the
# package made here is replaced.
build="$work_dir/build"
out="$work_dir/out"
mkdir -p "$out"
rm -f "$out"/toriv_*.deb
if ! (cmake --preset package -B "$build" &&
    cmake --build "$build" -j2 &&
    cpack --config "$build/CPackConfig.cmake" -B "$out") >"$scratch/package.log" 2>&1; then
    cat "$scratch/package.log"
    fail "building the package failed"
fi
set -- "$out"/toriv_*_*.deb
deb="$1"
[ -f "$deb" ] || fail "no package was made: $(cat "$scratch/package.log")"
echo "package_check: checking $deb"

# The version says the release the package was built on, for it alone.
version="$(dpkg-deb --field "$deb" Version)"
release="$(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}")"
case "$release" in
debian:[0-9]*) want="-1~deb${release#debian:}" ;;
*) want="-1" ;;
esac
case "$version" in
*"$want") ;;
*) fail "the package's version $version does not end in $want" ;;
esac
case "$deb" in
*"_${version}_"*) ;;
*) fail "the package's file name $deb does not carry its version $version" ;;
esac

# lintian: no error and no warning; info tags are printed but allowed.
if ! lintian --info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log"
    fail "lintian reports errors or warnings"
fi
grep -v 'running with root privileges' "$scratch/lintian.log" || true
echo "package_check: lintian: no errors, no warnings"

depends="$(dpkg-deb --field "$deb" Depends)"
case "$depends" in
    *"fonts-ipafont-gothic | fonts-takao-gothic"*) ;;
    *) fail "Depends lacks the Japanese font: $depends" ;;
esac
case "$depends" in
    *libqt6widgets6*) ;;
    *) fail "Depends lacks Qt (were the shared-library dependencies worked out?): $depends" ;;
esac
case "$depends" in
    *qt6-translations-l10n*) ;;
    *) fail "Depends lacks Qt's Japanese translation (qt6-translations-l10n): $depends" ;;
esac
case "$depends" in
    *libical*) ;;
    *) fail "Depends lacks libical, which reads the season files: $depends" ;;
esac
case "$depends" in
    *ca-certificates*) ;;
    *) fail "Depends lacks ca-certificates, which toriv-fetch checks servers against: $depends" ;;
esac
case "$(dpkg-deb --field "$deb" Recommends)" in
    *qt6-wayland*) ;;
    *) fail "Recommends lacks Qt's Wayland platform plugin (qt6-wayland)" ;;
esac

root="$scratch/root"
dpkg -x "$deb" "$root"
for f in usr/bin/toriv \
         usr/libexec/toriv/toriv-fetch \
         usr/libexec/toriv/toriv-remind \
         usr/share/applications/toriv.desktop \
         usr/share/applications/toriv-webcal.desktop \
         usr/share/icons/hicolor/32x32/apps/toriv.png \
         usr/share/icons/hicolor/scalable/apps/toriv.svg \
         usr/share/metainfo/org.example.toriv.metainfo.xml \
         usr/share/man/man1/toriv.1.gz \
         usr/share/doc/toriv/copyright \
         usr/share/doc/toriv/changelog.Debian.gz; do
    [ -f "$root/$f" ] || fail "the package lacks /$f"
done

# The installed programs need no run path: their libraries are the system's.
for program in "$root/usr/bin/toriv" "$root"/usr/libexec/toriv/*; do
    path="$(readelf -d "$program" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')"
    [ -z "$path" ] || fail "$program has a run path: $path"
done
# The reminders' companion stays resident: Qt Core and Qt DBus only.
linked="$(ldd "$root/usr/libexec/toriv/toriv-remind")" || fail "ldd toriv-remind failed"
case "$linked" in
    *libQt6Widgets* | *libQt6Gui* | *libQt6Network*) fail "toriv-remind links more than Qt Core and DBus: $linked" ;;
esac
case "$linked" in
    *libQt6DBus*) ;;
    *) fail "toriv-remind does not link Qt DBus: $linked" ;;
esac
echo "package_check: toriv-remind links Qt Core and Qt DBus only"
# No system-wide autostart entry: with reminders off, nothing starts at login.
[ ! -e "$root/etc/xdg/autostart" ] || fail "the package installs an autostart entry: $(ls "$root/etc/xdg/autostart")"

for desktop in "$root/usr/share/applications/toriv-webcal.desktop" "$root/usr/share/applications/toriv.desktop"; do
    said="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $said"
    [ -z "$said" ] || fail "desktop-file-validate is not silent: $said"
done
echo "package_check: desktop-file-validate: clean"

# "Open with" for a downloaded season: with the unpacked tree as the system's
# data and programs, the desktop's own lookup offers the entry for
# text/calendar (the system's data stays behind it for the media types).
update-desktop-database "$root/usr/share/applications" || fail "update-desktop-database failed"
mkdir -p "$scratch/mime-home"
offered="$(env PATH="$root/usr/bin:$PATH" HOME="$scratch/mime-home" XDG_DATA_HOME="$scratch/mime-home/data" \
    XDG_CONFIG_HOME="$scratch/mime-home/config" XDG_DATA_DIRS="$root/usr/share:/usr/share" \
    gio mime text/calendar 2>&1)" || fail "gio mime text/calendar: $offered"
printf '%s\n' "$offered" | grep -q "^[[:space:]]*toriv.desktop$" ||
    fail "the entry is not offered for text/calendar: $offered"
echo "package_check: offered for text/calendar"
# A browser's webcal:// link goes to the hidden entry.
offered="$(env PATH="$root/usr/bin:$PATH" HOME="$scratch/mime-home" XDG_DATA_HOME="$scratch/mime-home/data" \
    XDG_CONFIG_HOME="$scratch/mime-home/config" XDG_DATA_DIRS="$root/usr/share:/usr/share" \
    gio mime x-scheme-handler/webcal 2>&1)" || fail "gio mime x-scheme-handler/webcal: $offered"
printf '%s\n' "$offered" | grep -q "^[[:space:]]*toriv-webcal.desktop$" ||
    fail "the hidden entry is not offered for webcal:// links: $offered"
echo "package_check: offered for webcal:// links"

metainfo="$root/usr/share/metainfo/org.example.toriv.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate failed"
grep -q '<launchable type="desktop-id">toriv.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch toriv.desktop"
grep -q '<mediatype>text/calendar</mediatype>' "$metainfo" || fail "the metainfo does not name text/calendar"

# A key of the entry's main group, not of its actions' groups.
key() {
    sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop" | head -n 1
}
exec_name="$(key Exec | cut -d ' ' -f 1)"
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not a program in /usr/bin"
icon="$root/usr/share/icons/hicolor/32x32/apps/$(key Icon).png"
file "$icon" | grep -q 'PNG image data, 32 x 32' || fail "Icon=$(key Icon) has no 32x32 PNG: $(file "$icon")"

# The window's WM class must be the entry's StartupWMClass, or the desktop
# cannot tell that the window belongs to the menu entry.
wm_class="$(key StartupWMClass)"
home="$scratch/home"
mkdir -p "$home"
start_xvfb 1024x768 || fail "Xvfb did not start"
display="$DISPLAY"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$display" \
    "$root/usr/bin/$exec_name" >/dev/null 2>&1 &
program_pid=$!
window="$(DISPLAY="$display" timeout 60 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1)" ||
    fail "the packaged program showed no window"
shown="$(DISPLAY="$display" xprop -id "$window" WM_CLASS)"
case "$shown" in
    *", \"$wm_class\"") echo "package_check: $shown matches StartupWMClass=$wm_class" ;;
    *) fail "StartupWMClass=$wm_class, but the window has $shown" ;;
esac

echo "package_check: all checks passed"
