#!/usr/bin/env bash
# The Debian package: the expected files under /usr, owned by root, the
# binaries stripped, dependencies computed from the binaries plus Qt's
# French texts, and the installed tool finding its audio module
# (lintian_test.sh lints it).
#   package_test.sh BUILD_DIR WORK_DIR APP_ID VERSION MODULE_DIR
set -euo pipefail
build=$1 work=$2 id=$3 version=$4 moduledir=$5
. "$(dirname "$0")/expected.sh"

rm -rf "$work"
mkdir -p "$work"
deb=$(zandrel_make_package "$build" "$work" "$version")

zandrel_expected_files "$id" "$moduledir" package >"$work/expected"
dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/packaged"
zandrel_same_files "$work/expected" "$work/packaged"

depends=$(dpkg-deb --field "$deb" Depends)
for needed in qt6-translations-l10n libqt6widgets6 libc6 libpng16-16 libjpeg62-turbo; do
    case ", $depends," in
        *", $needed"[,\ ]*) ;;
        *) echo "FAIL: Depends lacks $needed: $depends" >&2; exit 1 ;;
    esac
done

if dpkg-deb --contents "$deb" | awk '$2 != "root/root"' | grep . >&2; then
    echo "FAIL: files of the package above are not root's" >&2
    exit 1
fi
dpkg-deb -x "$deb" "$work/root"
for binary in usr/bin/zandrel usr/bin/zandrel-tool "usr/$moduledir/zandrel-audio.so" "usr/$moduledir/zandrel-pitch.so"; do
    if readelf -S "$work/root/$binary" | grep -E '\.(symtab|debug_|comment)' >&2 ||
        readelf -d "$work/root/$binary" | grep -E 'RPATH|RUNPATH' >&2; then
        echo "FAIL: $binary is not stripped as Debian strips, or has a library path of its own" >&2
        exit 1
    fi
done
zandrel_installed_audio "$work/root/usr" "$work"
zandrel_installed_completion "$work/root/usr"
echo "package: $(basename "$deb"), $(wc -l <"$work/packaged") files as expected"
