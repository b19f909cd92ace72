# The Debian package, built with CPack from the install rules in
# packaging/CMakeLists.txt. Build it from a Release tree installed to /usr:
#   cmake --preset package && cmake --build --preset package && cpack --preset package
# (scripts/package.sh does all of it). cpack installs under /usr whatever
# prefix the tree was configured for; the programs find one another from
# their own folders (../libexec/toriv from bin), so such a package works too.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME toriv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the toriv developers")
set(CPACK_PACKAGE_CONTACT "the toriv developers <toriv@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [=[
A small desktop month calendar for Formula One fans. It shows one month as a
six-week grid, Sunday first, and paints every day of a Grand Prix weekend of
every season from 2002 to 2026 light green: Friday practice, Saturday
qualifying and Sunday race. The seasons 2006 to 2008 and 2010 to 2026 come
as season files, made from the open data sets sportstimes/f1 (MIT) and F1DB
(CC BY 4.0); later seasons come from the iCalendar files that F1 calendar
sites publish.

The status line tells whether today is a practice, qualifying or race day,
up to three lines under the grid list the month's Grands Prix, and two
buttons step back and forward a month; a double-click on the status line
returns to the current month. The window opens where it was last closed.
Every text it shows is Japanese.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A package is built on the release it is installed on (its library
# dependencies are that release's), so its version says which: Debian's
# usual form for a package rebuilt for a release, 1.1.0-1~deb12 and
# 1.1.0-1~deb13, the later release sorting higher. The file's name carries
# it too (toriv_1.1.0-1~deb13_amd64.deb). Elsewhere the release is just "1".
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TORIV_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt and the C++ run-time come from the binary; the Japanese face it draws
# every text in, and Qt's Japanese translation of its own texts (a context
# menu, a message box's buttons), do not, nor the certificates toriv-fetch
# checks a feed's server against (a minimal system has none).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-takao-gothic, qt6-translations-l10n, ca-certificates")
# The window runs through X11 wherever there is one (XWayland included), so
# Qt's Wayland platform plugin is only needed on a session with no X at all:
# recommended, which apt installs by default, rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
