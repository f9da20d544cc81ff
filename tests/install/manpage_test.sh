#!/usr/bin/env bash
# The manual pages read as man reads them: groff takes each one, in UTF-8,
# without a single warning (a misspelt macro, a line it cannot break, a
# character it cannot show), and renders text.
#   manpage_test.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -K utf8 -Tutf8 -z "$page" 2>&1) || true
    if [ -n "$warnings" ]; then
        echo "FAIL: $page:" >&2
        echo "$warnings" >&2
        status=1
    fi
    if [ -z "$(LC_ALL=C.UTF-8 groff -man -K utf8 -Tutf8 "$page" 2>/dev/null | tr -d '[:space:]')" ]; then
        echo "FAIL: $page renders nothing" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "manual pages: $# read without a warning"
exit $status
