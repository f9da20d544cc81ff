#!/usr/bin/env bash
# zandrel-tool(1) as man shows it: the synopsis of --help, the examples, the
# date in the footer, and no formula or option cut at a line's end, at any
# terminal width.
#   man_page_test.sh <zandrel-tool> <zandrel-tool.1>
set -euo pipefail
tool=$1
page=$2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Only the text: at narrow widths groff warns that it cannot justify a line
# with a long word (harmonic,amplitude,db,phase), and a warning written in
# the middle of the text would cut what it checks.
render() { groff -k -man -Tutf8 -P-cbou -rLL="$1"n -rcR=1 "$page" 2>/dev/null; }

text=$(render 80)
usage=$("$tool" --help | sed -n 's/^Utilisation: //p')
synopsis=$(sed -n '/^SYNOPSIS/{n;p}' <<<"$text" | sed 's/^ *//')
[ "$synopsis" = "$usage" ] || fail "synopsis « $synopsis » is not --help's « $usage »"
# Here-strings, not pipes: grep -q leaving early would fail the pipe.
grep -q '^EXEMPLES' <<<"$text" || fail "no EXEMPLES section"
grep -q -- '--chip 2732 --place high' <<<"$text" || fail "the examples lack the chip workflow"
# An example for each rule a user meets at the programmer's bench.
examples=$(sed -n '/^EXEMPLES/,/^VOIR AUSSI/p' <<<"$text")
for rule in "--page 3 --shape triangle" "--new" "compare -s" "--all" "D0 : 1 bit lu à 0 au lieu de 1" \
    "--format c --page 3" "srec_cat relue.bin -binary -o relue.h -C-Array" "--offset 0xE000" "--fill 0x00" \
    "--record-size 32" "--start 0xE000" "| head -1" "zandrel-tool -V" "help export" "--frame-size 2048" \
    "bash-completion" "import page.csv --page 2"; do
    grep -qF -- "$rule" <<<"$examples" || fail "the examples lack « $rule »"
done
tail -1 <<<"$text" | grep -Eq '[0-9]{4}-[0-9]{2}-[0-9]{2}' || fail "no date in the footer"
grep -q '^\.nh' "$page" || fail "hyphenation is on"

# Each formula and option of the help texts stays whole on one line.
formulas=("255 - v" "v · F" "v + K" "t = k/N + phase/360" "(min+max)/2 + (max-min)/2 · sin(2πt)"
    "min + (max-min) · (1 - |2t - 1|)" "--place" "--chip" "--format")
for width in 40 47 55 63 72 80 95 120; do
    shown=$(render "$width")
    for formula in "${formulas[@]}"; do
        grep -qF -- "$formula" <<<"$shown" || fail "« $formula » cut at width $width"
    done
    # A word cut by hyphenation leaves a line ending in a letter and a hyphen.
    if grep -Eq '[[:alpha:]]-$' <<<"$shown"; then
        fail "a word is hyphenated at width $width: $(grep -E -m1 '[[:alpha:]]-$' <<<"$shown")"
    fi
done
exit $failed
