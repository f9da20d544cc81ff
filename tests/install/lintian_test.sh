#!/usr/bin/env bash
# The Debian package as lintian judges it: no error and no warning (its
# informational tags are shown, and fail nothing).
#   lintian_test.sh BUILD_DIR WORK_DIR VERSION
set -euo pipefail
build=$1 work=$2 version=$3
. "$(dirname "$0")/expected.sh"

command -v lintian >/dev/null 2>&1 ||
    { echo "FAIL: lintian is not installed (scripts/test installs it)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
deb=$(zandrel_make_package "$build" "$work" "$version")
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: $(basename "$deb") without an error or a warning"
