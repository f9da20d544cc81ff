/*
 * Pins the French wording of the message helpers for system errors, counts and quoted pieces, and
 * the choice of the name closest to a mistyped one. Each check stands alone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "text/messages.h"

using namespace tool;

namespace {

TEST(Messages, EverySystemErrorInFrench)
{
    EXPECT_EQ(SystemReason(ENXIO), "périphérique ou adresse introuvable");
    EXPECT_EQ(SystemReason(EXDEV), "lien entre deux systèmes de fichiers impossible");
    EXPECT_EQ(SystemReason(EBADF), "descripteur de fichier fermé ou invalide");
    EXPECT_EQ(SystemReason(EPIPE), "tube fermé à l'autre bout");
    EXPECT_EQ(SystemReason(9999), "erreur système 9999");
    // No errno the system knows comes out in English.
    for (int err = 1; err < 134; ++err) {
        // Linux numbers its errors up to 133. strerror answers in English in the C locale, so
        // finding its text here would mean an untranslated reason.
        const std::string reason = SystemReason(err);
        EXPECT_FALSE(reason.empty()) << err;
        EXPECT_EQ(reason.find(strerror(err)), std::string::npos) << err << ": " << reason;
    }
}

TEST(Messages, CountsAndCutPieces)
{
    // French keeps the singular for zero.
    EXPECT_EQ(Counted(0, "page", "pages"), "0 page");
    EXPECT_EQ(Counted(1, "page", "pages"), "1 page");
    EXPECT_EQ(Counted(2, "page", "pages"), "2 pages");
    EXPECT_EQ(Bytes(2048), "2048 octets");
    EXPECT_EQ(Quote("abc"), "« abc »");
    EXPECT_EQ(Quote(std::string(1048000, '7')), "« 777777777777777777777777… »");
    // Bytes outside printable ASCII are shown in hexadecimal, so é gives two escapes.
    EXPECT_EQ(Quote("\t\xC3\xA9"), "« \\x09\\xC3\\xA9 »");
}

TEST(Messages, TheClosestName)
{
    const std::vector<std::string> options = {"--format", "--output", "--page", "--from", "--chip", "--place"};
    EXPECT_EQ(Closest("--fromat", options), "--format");
    // Unless a swap counts as one step, --page and --place are both two edits away.
    EXPECT_EQ(Closest("--pgae", options), "--page");
    EXPECT_EQ(Closest("--chips", options), "--chip");
    EXPECT_EQ(Closest("--formats", options), "--format");
    EXPECT_EQ(Closest("--verbose", options), std::nullopt);
    EXPECT_EQ(Closest("-x", options), std::nullopt);
}

}  // namespace
