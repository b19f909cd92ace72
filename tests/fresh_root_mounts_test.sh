#!/bin/sh
# scripts/fresh-root.sh on a host whose mounts are shared, as systemd makes
# them, and on a checkout that another user owns, run as root:
#  - the root's mounts never reach the host's: none shows among the host's
#    while the root stands (the script checks this itself and fails), and a
#    file in the host's /dev/shm is still there after;
#  - git accepts the checkout, and build/ with its logs still belongs to the
#    checkout's owner.
# All of it inside a mount namespace of its own, whose mounts are made
# shared there, so that a fault cannot reach the real host's mounts.
#   fresh_root_mounts_test.sh SOURCE_DIR
set -eu
source_dir=$1

if [ -z "${TORIV_TEST_NAMESPACE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for a mount namespace"; exit 77; }
    unshare -m --propagation private true 2>/dev/null ||
        { echo "skipped: no mount namespace can be made here"; exit 77; }
    exec env TORIV_TEST_NAMESPACE=1 unshare -m --propagation private sh "$0" "$@"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# This namespace's own /dev/shm, then everything shared within it.
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /dev/shm
mount --make-rshared /
echo kept >/dev/shm/toriv-test-marker

# A checkout of the script alone, owned by nobody.
checkout="$work/checkout"
mkdir -p "$checkout/scripts"
cp "$source_dir/scripts/fresh-root.sh" "$checkout/scripts/"
git -C "$checkout" init --quiet
git -C "$checkout" add scripts
git -C "$checkout" -c user.name=test -c user.email=test@example.org commit --quiet -m checkout
chown -R nobody:"$(id -gn nobody)" "$checkout"
chmod 755 "$work"

status=0
TORIV_ROOT_CACHE="$work/cache" TMPDIR="$work" sh "$checkout/scripts/fresh-root.sh" bookworm mounts \
    >"$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -eq 0 ] || fail "fresh-root.sh mounts ended with status $status"

[ "$(cat /dev/shm/toriv-test-marker 2>/dev/null)" = kept ] || fail "the file in /dev/shm is gone after the run"
for path in build build/fresh-root build/fresh-root/bookworm-mounts.log; do
    owner="$(stat -c %U "$checkout/$path")"
    [ "$owner" = nobody ] || fail "$path belongs to $owner, not to the checkout's owner"
done
leftover="$(find "$work" -maxdepth 1 -name 'toriv-bookworm-root.*')"
[ -z "$leftover" ] || fail "the root was left behind: $leftover"
echo "the host's /dev/shm kept its file; build/ belongs to the checkout's owner"
