# What an installation of Zandrel holds, relative to its prefix, sorted.
zandrel_expected_files() {
    local id=$1 size
    {
        echo bin/zandrel
        echo bin/zandrel-tool
        echo "share/applications/$id.desktop"
        for size in 16 24 32 48 64 128 256; do
            echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
        done
        echo "share/icons/hicolor/scalable/apps/$id.svg"
        echo "share/metainfo/$id.metainfo.xml"
        echo share/man/man1/zandrel.1.gz
        echo share/man/man1/zandrel-tool.1.gz
        echo share/doc/zandrel/LICENSE
        echo share/doc/zandrel/copyright
        echo share/doc/zandrel/changelog.gz
    } | LC_ALL=C sort
}

# Compares two sorted lists of files; prints what is missing or extra.
zandrel_same_files() {
    local expected=$1 actual=$2
    if ! diff -u --label expected --label installed "$expected" "$actual"; then
        echo "FAIL: the installed files differ from the expected ones" >&2
        return 1
    fi
}
