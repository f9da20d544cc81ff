# The Debian package: `cpack -G DEB` in the build folder (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_CONTACT "The Zandrel developers <dev@zandrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the wave tables of an EPROM function generator")
set(CPACK_PACKAGE_DESCRIPTION
    "Zandrel edits the 2 KB EPROM that drives a function generator: draw its 8 pages\n"
    "of 256 samples as bars or type exact values, choose the period, and save the\n"
    "2048-byte image that an EPROM programmer burns, the board's wiring applied.\n"
    "zandrel-tool, its command line, prints checksums, verifies a chip read back,\n"
    "converts to and from CSV, Intel HEX and S-records, generates waves by shape,\n"
    "formula or harmonics, shows a page's spectrum, filters and morphs across pages,\n"
    "plots, imports and exports wavetables as WAV, and plays a page as the board\n"
    "plays it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Everything but the licence's text, which Debian keeps once for all
# packages (/usr/share/common-licenses), plus the lintian overrides.
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# The binaries are stripped as Debian strips its own, once installed in the
# package's tree.
set(CPACK_STRIP_FILES OFF)
set(CPACK_ZANDREL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# Libraries from dpkg-shlibdeps; Qt's French texts are loaded at start-up;
# zandrel-tool opens libpng and libjpeg for its plots (dlopen), which
# dpkg-shlibdeps does not see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libpng16-16, libjpeg62-turbo")
include(CPack)
