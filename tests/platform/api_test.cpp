// Text formatting into bounded arrays, beeps, cursors, and the start-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/testing.h"

namespace {

// Checks the platform layer's text formatting, beep log, cursor calls and translated texts. The
// formatting cases are rows run through one parameterised test, whose buffer is larger than the
// size it passes on, so that a stray write shows. The beep log and the override cursor are state
// that outlives a test, so those tests compare with what they found before or put it back at their
// end.
struct TCutCase {
    const char* Name;
    const char* Text;
    size_t Size;
    const char* Expected;
};

class Wsprintf : public ::testing::TestWithParam<TCutCase> {};

TEST_P(Wsprintf, NeverWritesPastTheBufferNorLeavesHalfACharacter)
{
    const TCutCase& c = GetParam();
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    // The result is the number of bytes stored without the zero, not the length the whole text
    // would have needed, as snprintf would give.
    const int n = wsprintf_n(buf, c.Size, "%s", c.Text);
    EXPECT_STREQ(buf, c.Expected);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.Expected)));
    for (size_t i = c.Size; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], '#') << "byte " << i << " written";
}

// With "x" and a three-byte character in 4 bytes, the zero leaves room for three: x and two bytes
// of the character. The unfinished character is dropped whole, which leaves "x" and a result of 1.
INSTANTIATE_TEST_SUITE_P(
    Api, Wsprintf,
    ::testing::Values(TCutCase{"Fits", "abc", 4, "abc"},
                      TCutCase{"OneTooLong", "abcd", 4, "abc"},
                      TCutCase{"OnlyTheZero", "abc", 1, ""},
                      TCutCase{"TwoByteCut", "a\xC3\xA9", 3, "a"},
                      TCutCase{"TwoByteFits", "a\xC3\xA9", 4, "a\xC3\xA9"},
                      TCutCase{"ThreeByteCutAfterOne", "x\xE2\x82\xAC", 3, "x"},
                      TCutCase{"ThreeByteCutAfterTwo", "x\xE2\x82\xAC", 4, "x"},
                      TCutCase{"ThreeByteFits", "x\xE2\x82\xAC", 5, "x\xE2\x82\xAC"},
                      TCutCase{"FourByteCutAfterThree", "\xF0\x9F\x98\x80!", 4, ""},
                      TCutCase{"FourByteKept", "\xF0\x9F\x98\x80!", 5, "\xF0\x9F\x98\x80"},
                      TCutCase{"WholeCharacterBeforeCut", "\xC3\xA9\xC3\xA9", 4, "\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Api, WsprintfFormatsIntoTheWholeArray)
{
    char status[42];
    // The 41 characters and the zero fill the 42 bytes of the array exactly.
    const int n = wsprintf(status, "Page = [%1d]   Ech [%03d] =%03d   Curseur=%03d", 0, 7, 255, 12);
    EXPECT_EQ(n, 41);
    EXPECT_STREQ(status, "Page = [0]   Ech [007] =255   Curseur=012");

    char tiny[4];
    EXPECT_EQ(wsprintf(tiny, "%d", 123456), 3);
    EXPECT_STREQ(tiny, "123");

    char untouched[2] = {'#', '#'};
    // A size of 0 has no room even for the zero, so nothing at all is written.
    EXPECT_EQ(wsprintf_n(untouched, 0, "%s", "abc"), 0);
    EXPECT_EQ(untouched[0], '#');
}

TEST(Api, BeepsAreRecordedInOrder)
{
    const size_t before = BeepLog().size();
    MessageBeep(0);
    MessageBeep(0x30);
    ASSERT_EQ(BeepLog().size(), before + 2);
    EXPECT_EQ(BeepLog()[before], 0u);
    EXPECT_EQ(BeepLog()[before + 1], 0x30u);
}

TEST(Api, SetCursorReturnsThePreviousOneAndTheArrowEndsTheOverride)
{
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);

    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const HCURSOR old = SetCursor(wait);
    // Without an override the previous cursor is reported as the arrow, so a caller can hand the
    // result straight back later.
    EXPECT_EQ(old, arrow);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(SetCursor(wait), wait);  // no second override to undo

    EXPECT_EQ(SetCursor(old), wait);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Api, TheStartUpLoadsQtsFrenchTexts)
{
    // translate returns its source text when no translator knows it, so an English result here
    // means that no French texts were loaded.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Annuler"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("&Oui"));
    EXPECT_NE(Module, nullptr);
}

}  // namespace
