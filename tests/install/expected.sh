# What an installation of Zandrel holds, relative to its prefix, sorted: from
# the build tree ("install") with the licence's text, or the Debian package
# ("package"), which points to the system's copy and tells lintian what it
# need not report.
zandrel_expected_files() {
    local id=$1 moduledir=$2 kind=$3 size
    {
        echo bin/zandrel
        echo bin/zandrel-tool
        echo "$moduledir/zandrel-audio.so"
        echo "$moduledir/zandrel-pitch.so"
        echo "share/applications/$id.desktop"
        echo share/bash-completion/completions/zandrel-tool
        for size in 16 24 32 48 64 128 256; do
            echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
        done
        echo "share/icons/hicolor/scalable/apps/$id.svg"
        echo "share/metainfo/$id.metainfo.xml"
        echo share/man/man1/zandrel.1.gz
        echo share/man/man1/zandrel-tool.1.gz
        echo share/doc/zandrel/copyright
        echo share/doc/zandrel/changelog.gz
        case $kind in
            install) echo share/doc/zandrel/LICENSE ;;
            package) echo share/lintian/overrides/zandrel ;;
        esac
    } | LC_ALL=C sort
}

# Makes the Debian package into WORK as scripts/package does; prints its path.
zandrel_make_package() {
    local build=$1 work=$2 version=$3
    (cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log" >&2; return 1; }
    local deb="$work/zandrel_${version}_amd64.deb"
    [ -f "$deb" ] || { echo "FAIL: no $deb" >&2; ls "$work" >&2; return 1; }
    echo "$deb"
}

# Compares two sorted lists of files; prints what is missing or extra.
zandrel_same_files() {
    local expected=$1 actual=$2
    if ! diff -u --label expected --label installed "$expected" "$actual"; then
        echo "FAIL: the installed files differ from the expected ones" >&2
        return 1
    fi
}

# Runs the installed tool on an audio round trip (the module it opens only
# for audio must be found from there), then a copy of it without its
# module, which must say so.
zandrel_installed_audio() {
    local prefix=$1 work=$2
    local tool="$prefix/bin/zandrel-tool"
    "$tool" generate -o "$work/sine.bin" --page 0 --shape sine
    "$tool" export "$work/sine.bin" -o "$work/sine.wav"
    "$tool" import "$work/sine.wav" -o "$work/back.bin"
    "$tool" compare "$work/sine.bin" "$work/back.bin" >/dev/null ||
        { echo "FAIL: the installed tool's WAV round trip changed the image" >&2; return 1; }
    # Other calls load none of the audio libraries, the spectral ones neither.
    if readelf -d "$tool" | grep -E 'NEEDED.*(sndfile|fftw|asound|muparser)' >&2; then
        echo "FAIL: the installed tool needs the audio libraries" >&2
        return 1
    fi
    local call
    for call in "info $work/sine.bin" "spectrum $work/sine.bin --page 0" \
        "morph $work/sine.bin --from-page 0 --to-page 7 -o $work/morph.bin"; do
        # shellcheck disable=SC2086  # the call's words
        if LD_DEBUG=libs "$tool" $call 2>&1 >/dev/null | grep -E 'init: .*(sndfile|fftw|asound|zandrel-audio)' >&2; then
            echo "FAIL: the installed tool loads the audio libraries for ${call%% *}" >&2
            return 1
        fi
    done
    # A recording's cycles through the pitch module; only they load aubio.
    "$tool" render "$work/sine.bin" --page 0 --freq 220 --seconds 1 -o "$work/note.wav"
    "$tool" import "$work/note.wav" --cycles 2 -o "$work/cycles.bin" 2>/dev/null ||
        { echo "FAIL: the installed tool did not cut the cycles of a note" >&2; return 1; }
    if LD_DEBUG=libs "$tool" render "$work/sine.bin" --page 0 --freq 220 --seconds 1 -o "$work/again.wav" 2>&1 |
        grep -E 'init: .*(aubio|avcodec)' >&2; then
        echo "FAIL: the installed tool loads aubio for render" >&2
        return 1
    fi
    mkdir -p "$work/alone"
    cp "$tool" "$work/alone/zandrel-tool"
    local status=0
    "$work/alone/zandrel-tool" export "$work/sine.bin" -o "$work/alone.wav" 2>"$work/alone.err" || status=$?
    if [ "$status" != 2 ] || ! grep -q "module audio" "$work/alone.err" || [ -e "$work/alone.wav" ]; then
        echo "FAIL: without its module the tool did not refuse audio plainly (status $status):" >&2
        cat "$work/alone.err" >&2
        return 1
    fi
    "$work/alone/zandrel-tool" info "$work/sine.bin" >/dev/null ||
        { echo "FAIL: without its module the tool's info failed" >&2; return 1; }
}

# bash finds the completion where bash-completion looks, and it completes a
# subcommand, an option and a chip from the installed tool.
zandrel_installed_completion() {
    local prefix=$1
    PATH="$prefix/bin:$PATH" bash -c '
        . "$1/share/bash-completion/completions/zandrel-tool"
        [ "$(complete -p zandrel-tool)" = "complete -o default -F _zandrel_tool zandrel-tool" ] || exit 1
        t() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zandrel_tool; echo "${COMPREPLY[*]}"; }
        [ "$(t zandrel-tool exp)" = export ] || exit 2
        [ "$(t zandrel-tool compare a.bin b.bin --qu)" = --quiet ] || exit 3
        [ "$(t zandrel-tool info x.bin --chip 2725)" = 27256 ] || exit 4
    ' bash "$prefix" || { echo "FAIL: the installed completion did not complete (step $?)" >&2; return 1; }
}
