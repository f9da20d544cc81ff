# Shared by scripts/run and scripts/test: install what is missing, build.

ZANDREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZANDREL_PACKAGES="cmake g++ make libgtest-dev qt6-base-dev qt6-translations-l10n libx11-dev xvfb xauth xdotool imagemagick"

zandrel_missing_packages() {
    local missing="" p
    for p in $ZANDREL_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    echo "$missing"
}

zandrel_install() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "Not a Debian system: install CMake >= 3.16, a C++20 compiler, Qt 6 Widgets and GoogleTest yourself." >&2
        return 0
    fi
    local missing
    missing=$(zandrel_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run as root:" >&2
        echo "  apt-get install -y$missing" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q || true
    apt-get install -y -q $missing
}

# zandrel_build <build dir> [extra cmake args...]
zandrel_build() {
    local dir=$1; shift
    cmake -S "$ZANDREL_ROOT" -B "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}
