#!/usr/bin/env bash
# The Debian package: the expected files under /usr, dependencies computed
# from the binaries plus Qt's French texts, and no lintian error if lintian is
# there.
#   package_test.sh BUILD_DIR WORK_DIR APP_ID VERSION LIBDIR
set -euo pipefail
build=$1 work=$2 id=$3 version=$4 libdir=$5
. "$(dirname "$0")/expected.sh"

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb="$work/zandrel_${version}_amd64.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; ls "$work" >&2; exit 1; }

zandrel_expected_files "$id" "$libdir" >"$work/expected"
dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/packaged"
zandrel_same_files "$work/expected" "$work/packaged"

depends=$(dpkg-deb --field "$deb" Depends)
for needed in qt6-translations-l10n libqt6widgets6 libc6; do
    case ", $depends," in
        *", $needed"[,\ ]*) ;;
        *) echo "FAIL: Depends lacks $needed: $depends" >&2; exit 1 ;;
    esac
done

if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error "$deb"
else
    echo "lintian is not installed: the package is not linted"
fi
dpkg-deb -x "$deb" "$work/root"
zandrel_installed_audio "$work/root/usr" "$work"
echo "package: $(basename "$deb"), $(wc -l <"$work/packaged") files as expected"
