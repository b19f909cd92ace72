#!/bin/sh
# Runs one of the README's commands (the test command unless told otherwise)
# as a new user would on a fresh machine of a
# Debian release: a minimal root (mmdebstrap, minbase) of RELEASE with its
# updates and security suites, from the mirrors this machine's own apt sources
# name, the project cloned into it (the committed HEAD), then scripts/test.sh
# (or scripts/run.sh, which there has no display and writes a picture) inside
# it as root, with no locale and nothing else in the environment.
#   scripts/fresh-root.sh bookworm|trixie [test|run|mounts]
# "mounts" builds and runs nothing: an empty root gets the mounts and the
# clone, the host's own mounts are checked, and all is taken down again.
#
# With TORIV_TEST_LOCK naming a file, the test command's set-up runs at once
# and its builds and tests wait for an exclusive lock on that file (CI overlaps
# the roots' set-up with the other runs' builds this way).
#
# Needs root (or sudo), mmdebstrap and git. The bare minbase root is kept as a
# tarball per release and day in the cache folder ($TORIV_ROOT_CACHE, else
# /var/cache/toriv-fresh-root), with the .deb files apt fetched; every run still
# starts from the bare root and runs the project's own set-up inside it. The
# root lives in a scratch folder under ${TMPDIR:-/var/tmp} and is unmounted and
# deleted at the end; the whole log is kept in build/fresh-root/RELEASE-COMMAND.log and
# shown when the run fails, and the package the tests built there beside it. What it writes in build/ belongs to the checkout's
# owner, not to root.
set -eu

# One block, read whole before it runs: a checkout during a run that takes
# many minutes cannot change what the rest of the run does.
{
release="${1:-}"
what="${2:-test}"
case "$release:$what" in
    bookworm:test | bookworm:run | bookworm:mounts | trixie:test | trixie:run | trixie:mounts) ;;
    *)
        echo "usage: $0 bookworm|trixie [test|run|mounts]" >&2
        exit 2
        ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || {
        echo "fresh-root: needs root (or sudo) for mmdebstrap, mounts and chroot" >&2
        exit 1
    }
    exec sudo ${TORIV_ROOT_CACHE:+TORIV_ROOT_CACHE="$TORIV_ROOT_CACHE"} \
        ${TORIV_TEST_LOCK:+TORIV_TEST_LOCK="$TORIV_TEST_LOCK"} "$0" "$@"
fi
tools=git
[ "$what" = mounts ] || tools="mmdebstrap $tools"
# What is missing is installed, as the project's other scripts do: CI may
# run on a machine that has never built a root.
missing=""
for tool in $tools; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "fresh-root: installing$missing"
    # One apt at a time, as scripts/setup.sh does: CI starts both roots and
    # the host's set-up together.
    mkdir -p /run/lock
    flock /run/lock/toriv-apt.lock sh -c 'apt-get -o DPkg::Lock::Timeout=600 update -q >/dev/null &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "$@" >/dev/null' sh $missing || {
        echo "fresh-root: could not install$missing" >&2
        exit 1
    }
fi

source_dir="$(cd "$(dirname "$0")/.." && pwd -P)"
# Root reading a checkout that another user owns: git refuses such a
# repository unless told to trust it, here for these commands only (a clone
# names it by its .git folder).
git_trusting_source() {
    git -c safe.directory="$source_dir" -c safe.directory="$source_dir/.git" "$@"
}
commit="$(git_trusting_source -C "$source_dir" rev-parse HEAD)"
if [ -n "$(git_trusting_source -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
    echo "fresh-root: note: uncommitted changes are not tested, only commit $commit"
fi

# The mirrors: this machine's own deb822 sources, the stanza whose suites end
# in -security for the security suite and any other for the rest; Debian's
# public ones where none is named.
uri_for() { # uri_for security|main
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v want="$1" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled !~ /^no$/ && uris != "") {
                kind = (suites ~ /-security( |$)/) ? "security" : "main"
                if (kind == want && found == "") { split(uris, u, " "); found = u[1] }
            }
            types = ""; uris = ""; suites = ""; enabled = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        tolower($1) == "types:" { $1 = ""; types = $0 }
        tolower($1) == "uris:" { $1 = ""; uris = $0 }
        tolower($1) == "suites:" { $1 = ""; suites = $0 }
        tolower($1) == "enabled:" { enabled = tolower($2) }
        END { flush(); print found }'
}
mirror="$(uri_for main)"
security="$(uri_for security)"
mirror="${mirror:-http://deb.debian.org/debian}"
security="${security:-http://deb.debian.org/debian-security}"

cache="${TORIV_ROOT_CACHE:-/var/cache/toriv-fresh-root}"
mkdir -p "$cache"
base="$cache/$release-minbase-$(date -u +%Y%m%d).tar"
archives="$cache/$release-archives"
mkdir -p "$archives/partial"

# build/ and the logs go to the checkout's owner (the user behind sudo), or
# the user could neither configure the project nor remove build/ afterwards.
owner="$(stat -c %u:%g "$source_dir")"
[ -d "$source_dir/build" ] || {
    mkdir "$source_dir/build"
    chown "$owner" "$source_dir/build"
}
log_dir="$source_dir/build/fresh-root"
mkdir -p "$log_dir"
log="$log_dir/$release-$what.log"
: >"$log"
chown -R "$owner" "$log_dir"

started=$(date +%s)
say() {
    echo "fresh-root $release [$(($(date +%s) - started))s]: $*"
}

if [ "$what" = mounts ]; then
    say "no root is built: only its mounts"
elif [ ! -s "$base" ]; then
    say "building the minbase root from $mirror and $security"
    partial="$base.partial.$$"
    trap 'rm -f "$partial"' EXIT INT TERM
    if ! mmdebstrap --variant=minbase --format=tar --quiet "$release" "$partial" \
        "deb $mirror $release main" \
        "deb $mirror $release-updates main" \
        "deb $security $release-security main" >>"$log" 2>&1; then
        cat "$log"
        say "mmdebstrap failed"
        exit 1
    fi
    mv "$partial" "$base"
    trap - EXIT INT TERM
    # Older days' roots of this release are stale now.
    for old in "$cache/$release"-minbase-*.tar; do
        [ "$old" = "$base" ] || rm -f "$old"
    done
else
    say "using the cached minbase root $base"
fi

# Everything below is undone by cleanup: the processes left in the root, the
# mounts (last first), then the root itself, never crossing into a mount.
root=""
mounts=""
cleanup() {
    status=$?
    trap - EXIT INT TERM
    if [ -n "$root" ]; then
        for p in /proc/[0-9]*; do
            [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null || true
        done
        for m in $mounts; do
            umount -R "$m" 2>/dev/null || umount -R -l "$m" 2>/dev/null || true
        done
        rm -rf --one-file-system "$root"
        say "root removed; $( [ "$status" -eq 0 ] && echo passed || echo FAILED ) in $(($(date +%s) - started)) s"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

root="$(mktemp -d -p "${TMPDIR:-/var/tmp}" "toriv-$release-root.XXXXXX")"
chmod 755 "$root"
[ "$what" = mounts ] || tar -C "$root" -xpf "$base"
mkdir -p "$root/proc" "$root/sys" "$root/dev" "$root/run" "$root/etc" "$root/root" "$root/var/cache/apt/archives"

# The root is a mount point of its own, so tests can make private mounts in a
# namespace; the kernel's file systems, and a fresh /dev/shm as on any machine.
mount_in() { # mount_in TARGET ARGS...: mounts and remembers the mount
    target="$1"
    shift
    mount "$@" "$target"
    mounts="$target $mounts"
}
# A bind of a shared mount (systemd makes every mount shared) joins the
# host's mount in its peer group: what is mounted below it then shows on the
# host too (a tmpfs on the root's /dev/shm would cover the host's), and
# unmounting it would take the host's away. Each bind is made a slave at
# once: the host's mounts still reach the root, nothing of the root's reaches
# the host.
bind_in() { # bind_in TARGET SOURCE [--rbind]
    mount_in "$1" "${3:---bind}" "$2"
    mount --make-rslave "$1"
}
# The host's own mounts, everything outside the root: a mount that spread
# from the root shows here even where it hides beneath one of the host's.
host_mounts() {
    awk -v root="$root" '$5 != root && index($5, root "/") != 1 { print $5 }' /proc/self/mountinfo | sort
}
host_mounts_before="$(host_mounts)"
mount_in "$root" --bind "$root"
mount --make-private "$root" # nothing mounted below spreads to the host
mount_in "$root/proc" -t proc proc
bind_in "$root/sys" /sys --rbind
bind_in "$root/dev" /dev
bind_in "$root/dev/pts" /dev/pts
mount_in "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
mount_in "$root/run" -t tmpfs -o mode=755,nosuid,nodev tmpfs
# The .deb files apt fetched before, when no other run of this release is
# using them (apt would stop on their lock); otherwise fetched afresh.
exec 9>"$cache/$release-archives.lock"
if flock -n 9; then
    bind_in "$root/var/cache/apt/archives" "$archives"
else
    say "another run holds the cached .deb files; fetching afresh"
fi
if [ "$(host_mounts)" != "$host_mounts_before" ]; then
    printf '%s\n' "$host_mounts_before" >"$root/host-mounts-before"
    host_mounts | diff "$root/host-mounts-before" - || true
    say "FAILED: the root's mounts reached the host's own (above)"
    exit 1
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A local clone runs upload-pack in the checkout without the -c settings.
git_trusting_source clone --quiet --no-checkout \
    --upload-pack="git -c safe.directory='$source_dir/.git' upload-pack" "$source_dir" "$root/root/toriv"
git -C "$root/root/toriv" checkout --quiet --detach "$commit"
if [ "$what" = mounts ]; then
    say "the root's mounts and clone stood, and the host's mounts stayed as they were"
    exit 0
fi
say "testing commit $(git -C "$root/root/toriv" log -1 --format='%h %s')"

# in_root COMMAND: runs a shell command in the clone inside the root, as
# root, with no locale and nothing else in the environment, its output in the
# log. In the background, so that a signal to this script ends the run at
# once (the shell runs its trap during wait, not while a child runs).
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        sh -c "cd /root/toriv && $1" >>"$log" 2>&1 </dev/null 7>&- &
    wait $!
}

# The test command's own set-up first, as the README's command begins: it
# installs everything from nothing. With TORIV_TEST_LOCK (CI, which runs
# several of these at once) the builds and tests then wait for that lock, so
# that the set-up, mostly downloads, overlaps another run's builds while no
# two runs build or test at the same time.
if [ "$what" = test ]; then
    say "setting up the root: scripts/setup.sh test (log: $log)"
    if in_root "scripts/setup.sh test"; then
        say "set up"
    else
        result=$?
        cat "$log"
        say "FAILED: scripts/setup.sh test ended with status $result (whole log above, kept in $log)"
        exit 1
    fi
    if [ -n "${TORIV_TEST_LOCK:-}" ]; then
        say "waiting for the builds and tests of the other runs ($TORIV_TEST_LOCK)"
        exec 7>>"$TORIV_TEST_LOCK"
        flock 7
        say "its turn to build and test"
    fi
fi

say "running scripts/$what.sh in the root (log: $log)"
if in_root "scripts/$what.sh"; then
    result=0
else
    result=$?
fi
[ -z "${TORIV_TEST_LOCK:-}" ] || [ "$what" != test ] || flock -u 7

# The package the test built on this release, kept beside the log for
# installing by hand on a machine of the same release.
for deb in "$root"/root/toriv/build/*/packaging/package-check/out/toriv_*.deb; do
    [ -f "$deb" ] || continue
    cp "$deb" "$log_dir/" && chown "$owner" "$log_dir/$(basename "$deb")"
done

if [ "$result" -ne 0 ]; then
    cat "$log"
    say "FAILED: scripts/$what.sh ended with status $result (whole log above, kept in $log)"
    exit 1
fi
say "passed; the end of its output:"
if [ "$what" = test ]; then
    grep -E '^[0-9]+% tests passed|^Total Test time' "$log" | sed 's/^/    /'
    sed -n "/^test.sh: each stage's wall time/,/^test.sh: all:/p" "$log" | sed 's/^/    /'
else
    tail -n 1 "$log" | sed 's/^/    /'
fi
exit 0
}
