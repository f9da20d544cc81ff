#!/bin/sh
# The file cases from a build tree whose parent folder is mode 0700, as a
# checkout in /root is for everyone but root: the rows run as nobody run
# all the same, and none is skipped.
#   closed_parent_test.sh TEST_FILE_CASES BUILD_TREE
# In a mount namespace of its own, a 0700 folder is mounted over the build
# tree's parent, with the build tree alone in it, at the same place, so that
# the test runs the very programs it was built with, at the paths it knows.
set -eu
cases=$1
build=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the rows run as nobody run only under root"
    exit 77
fi
if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace may be made here"
    exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
unshare --mount --propagation private sh -eu -c '
    cases=$1 build=$2
    parent=$(dirname "$build")
    hold=$(mktemp -d)
    mount --bind "$build" "$hold"
    mount -t tmpfs -o mode=0700 closed "$parent"
    mkdir "$build"
    mount --move "$hold" "$build"
    rmdir "$hold"
    test "$(stat -c %a "$parent")" = 700
    cd "$build"
    "$cases" --gtest_filter="*AnotherUsersFile*:*FolderClosed*:*ReadOnlyFile*:*NewFileInAClosedFolder*:*UnreadableInput*"
' sh "$cases" "$build" >"$out" 2>&1 || status=$?
cat "$out"
if grep -q "SKIPPED" "$out"; then
    echo "rows were skipped"
    exit 1
fi
exit $status
