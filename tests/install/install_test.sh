#!/usr/bin/env bash
# cmake --install into a DESTDIR: exactly the expected files, a desktop entry
# and a metainfo file that the desktop's own validators accept, icons of the
# size their folder states, one version everywhere.
#   install_test.sh BUILD_DIR WORK_DIR APP_ID VERSION MODULE_DIR
set -euo pipefail
build=$1 work=$2 id=$3 version=$4 moduledir=$5
. "$(dirname "$0")/expected.sh"

rm -rf "$work"
mkdir -p "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
prefix="$work/root/usr"

zandrel_expected_files "$id" "$moduledir" install >"$work/expected"
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$work/installed"
zandrel_same_files "$work/expected" "$work/installed"

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" ||
    { echo "FAIL: the desktop entry names another icon" >&2; exit 1; }

# A PNG states its width and height in its first chunk, bytes 16 to 23.
for png in "$prefix"/share/icons/hicolor/*x*/apps/"$id".png; do
    stated=$(basename "$(dirname "$(dirname "$png")")")
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    if [ "$(head -c8 "$png" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ] || [ "${w}x$h" != "$stated" ]; then
        echo "FAIL: $png is not a ${stated} PNG (${w}x$h)" >&2
        exit 1
    fi
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ||
    { echo "FAIL: the scalable icon is no SVG" >&2; exit 1; }

# The release the software centre shows and the changelog's are the build's.
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    { echo "FAIL: the metainfo's release is not $version" >&2; exit 1; }
zcat "$prefix/share/doc/zandrel/changelog.gz" | head -1 | grep -q "^zandrel ($version)" ||
    { echo "FAIL: the changelog's last entry is not $version" >&2; exit 1; }
zandrel_installed_audio "$prefix" "$work"
zandrel_installed_completion "$prefix"
echo "install: $(wc -l <"$work/installed") files as expected"
