# Writes the package's changelog: packaging/changelog with its newest entry,
# which must be this version's, naming the package's own version.
#   cmake -DIN=changelog -DOUT=changelog.Debian -DVERSION=1.1.0 -DPACKAGE_VERSION=1.1.0-1~deb12 -P package_changelog.cmake
file(READ ${IN} text)
string(FIND "${text}" "toriv (${VERSION})" at)
if(NOT at EQUAL 0)
    message(FATAL_ERROR "packaging/changelog does not start with the entry of toriv ${VERSION}")
endif()
string(LENGTH "toriv (${VERSION})" length)
string(SUBSTRING "${text}" ${length} -1 rest)
file(WRITE ${OUT} "toriv (${PACKAGE_VERSION})${rest}")
