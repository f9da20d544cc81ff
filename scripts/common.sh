# Shared by scripts/run, scripts/test and scripts/package: install what is
# missing, then build, as the checkout's owner.

ZANDREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# JOBS=N: how many compilers, and tests, run at once; by default as many as
# the machine has processors. Exported, so that a test that builds (the one
# without test dependencies) takes no more.
if [ -z "${JOBS:-}" ]; then
    JOBS=$(nproc)
elif ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "JOBS must be a whole number of at least 1, not \"$JOBS\"." >&2
    exit 2
fi
export JOBS

# What building and running the editor and the tool needs (scripts/run).
ZANDREL_RUN_PACKAGES=(
    cmake
    g++
    make
    qt6-base-dev
    qt6-translations-l10n  # Qt's own buttons and file dialogs in French
    libcli11-dev           # zandrel-tool: its command line (headers only)
    pkgconf                # zandrel-tool: finds libsndfile and FFTW
    libsndfile1-dev        # zandrel-tool: WAV (and AIFF, FLAC) in and out
    libfftw3-dev           # zandrel-tool: band-limited resizing of a cycle
    libaubio-dev           # zandrel-tool: the pitch of a recorded note, to cut its cycles
    libasound2-dev         # zandrel-tool: play, through ALSA
    libpng-dev             # zandrel-tool: plots in PNG
    libjpeg-dev            # zandrel-tool: plots in JPEG
    libmuparser-dev        # zandrel-tool: generate --expr, its formulas
)

# What making the Debian package needs on top (scripts/package).
ZANDREL_PACKAGE_PACKAGES=(
    dpkg-dev               # dpkg-shlibdeps computes the dependencies
    file                   # CPack finds the binaries with it
)

# What the tests need on top of both (scripts/test): one package a line.
ZANDREL_TEST_PACKAGES=(
    libgtest-dev
    sox                    # zandrel-tool: writes the WAVs imported, reads those written
    espeak-ng              # zandrel-tool: a spoken vowel cut into cycles
    libx11-dev             # end to end: a window manager's close, frames, hints
    xvfb                   # end to end: a private X server
    xauth
    xdotool                # end to end: the user's clicks and keys
    imagemagick            # end to end: screenshots
    openbox                # end to end: the same session under a window manager
    strace                 # end to end: slowed and failing writes of a save
    attr                   # file cases: getfattr and setfattr, what a replace keeps
    acl                    # file cases: setfacl, an ACL a replace keeps
    srecord                # zandrel-tool: srec_cat writes and reads the programmers' files
    groff-base             # zandrel-tool: its manual page rendered as man shows it
    desktop-file-utils     # install: desktop-file-validate
    groff-base             # install: the manual pages read without a warning
    appstream              # install: appstreamcli validate
    lintian                # install: the Debian package checked as Debian checks its own
    clang                  # the fuzzers: libFuzzer with ASan and UBSan
    libclang-rt-14-dev     # the fuzzers: clang's sanitizer and libFuzzer runtimes
)

zandrel_missing_packages() {
    local missing="" p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    echo "$missing"
}

# zandrel_install PACKAGE...
zandrel_install() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "Not a Debian system: install CMake >= 3.17, a C++20 compiler and Qt 6 Widgets yourself" \
            "(GoogleTest, Xvfb, xdotool and ImageMagick for the tests)." >&2
        return 0
    fi
    local missing
    missing=$(zandrel_missing_packages "$@")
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

# zandrel_as_owner SCRIPT [ARG...]: run as root in a checkout that belongs to
# someone else, start SCRIPT again as that owner, so that build/ stays theirs
# and the tests run as the user would. Packages are installed before this.
zandrel_as_owner() {
    [ "$(id -u)" -eq 0 ] || return 0
    local uid gid
    uid=$(stat -c %u "$ZANDREL_ROOT")
    gid=$(stat -c %g "$ZANDREL_ROOT")
    [ "$uid" -ne 0 ] || return 0
    local script entry user=$uid home=${TMPDIR:-/tmp} groups=--clear-groups
    script=$ZANDREL_ROOT/scripts/$(basename "$1"); shift
    if entry=$(getent passwd "$uid"); then
        user=$(echo "$entry" | cut -d: -f1)
        home=$(echo "$entry" | cut -d: -f6)
        groups=--init-groups
    fi
    # Builds that an earlier run made as root go back to the owner.
    find "$ZANDREL_ROOT" -maxdepth 1 -name 'build*' -exec chown -R "$uid:$gid" {} +
    echo "Building as $user, the owner of $ZANDREL_ROOT." >&2
    cd "$ZANDREL_ROOT"
    exec setpriv --reuid="$uid" --regid="$gid" "$groups" -- \
        env -u XDG_RUNTIME_DIR HOME="$home" USER="$user" LOGNAME="$user" "$script" "$@"
}

# zandrel_configure <build dir> [extra cmake args...]. A new build folder
# leaves the tests out, so that running the editor needs none of their
# packages; one already configured keeps what it has.
zandrel_configure() {
    local dir=$1; shift
    local first=()
    [ -f "$dir/CMakeCache.txt" ] || first=(-DBUILD_TESTING=OFF)
    cmake -S "$ZANDREL_ROOT" -B "$dir" "${first[@]}" "$@"
}

# zandrel_build <build dir> [cmake --build args...]
zandrel_build() {
    local dir=$1; shift
    cmake --build "$dir" -j "$JOBS" "$@"
}
