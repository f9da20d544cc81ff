// The program's resources as the layer finds them: menu 1, the four dialog
// templates and icon 100.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/resources.h"

static void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ") " << r.Width() << " x " << r.Height();
}

namespace {

std::string Str(const char* text)
{
    return text ? text : "(null)";
}

// --- menu 1 -----------------------------------------------------------------

struct TMenuRow {
    TMenuKind Kind;
    const char* Text;
    uint16_t Id;
};

TEST(MenuTest, MainMenuHasEveryItemInOrder)
{
    using K = TMenuKind;
    const std::vector<TMenuRow> expected = {
        {K::Popup,     "&Fichier",             0},
        {K::Command,   "&Nouveau",             102},
        {K::Command,   "&Ouvrir...",           24332},
        {K::Command,   "&Enregistrer",         101},
        {K::Command,   "Enregistrer &sous...", 24334},
        {K::Separator, nullptr,                0},
        {K::Command,   "&Fin",                 24338},
        {K::EndPopup,  nullptr,                0},
        {K::Command,   "&Edit",                1},
        {K::Popup,     "&Options",             0},
        {K::Command,   "&Nb d'échantillons",   105},
        {K::Command,   "&Page active",         106},
        {K::EndPopup,  nullptr,                0},
        {K::Command,   "A &Propos",            104},
    };
    const TMenuEntry* menu = FindMenu(1);
    ASSERT_NE(menu, nullptr);
    size_t i = 0;
    for (; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].Kind, expected[i].Kind);
        if (expected[i].Text) {
            EXPECT_STREQ(menu[i].Text, expected[i].Text);
        }
        if (expected[i].Kind == K::Command) {
            EXPECT_EQ(menu[i].Id, expected[i].Id);
        }
    }
    EXPECT_EQ(menu[i].Kind, K::Command);
    EXPECT_EQ(menu[i].Text, nullptr) << "the menu ends after \"A &Propos\"";
}

// Alt plus a letter must lead to one item only, on the bar and in each popup.
TEST(MenuTest, MnemonicsAreUniqueAtEachLevel)
{
    const TMenuEntry* menu = FindMenu(1);
    ASSERT_NE(menu, nullptr);
    std::vector<std::set<char>> levels(1);
    for (const TMenuEntry* e = menu; e->Text || e->Kind != TMenuKind::Command; ++e) {
        if (e->Kind == TMenuKind::EndPopup) {
            ASSERT_GT(levels.size(), 1u) << "an end without its popup";
            levels.pop_back();
            continue;
        }
        if (e->Kind == TMenuKind::Separator)
            continue;
        const char* amp = std::strchr(e->Text, '&');
        ASSERT_NE(amp, nullptr) << e->Text;
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(amp[1])));
        EXPECT_TRUE(levels.back().insert(key).second) << "mnemonic of " << e->Text << " is taken";
        if (e->Kind == TMenuKind::Popup)
            levels.emplace_back();
    }
    EXPECT_EQ(levels.size(), 1u) << "a popup left open";
}

// --- dialogs ----------------------------------------------------------------

constexpr uint32_t Child = WS_CHILD | WS_VISIBLE;
constexpr uint32_t Button = Child | WS_TABSTOP;
constexpr uint32_t List = Child | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY;
constexpr uint32_t Modal = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct TControlRow {
    int Id;
    TControlKind Kind;
    const char* Text;  // nullptr: no text
    int X, Y, W, H;
    uint32_t Style;
};

struct TDialogCase {
    int Id;
    const char* Caption;
    int X, Y, W, H;
    std::vector<TControlRow> Controls;
};

std::ostream& operator<<(std::ostream& os, const TDialogCase& c)
{
    return os << "dialog " << c.Id;
}

using CK = TControlKind;

const TDialogCase Dialogs[] = {
    {500, "Type de signal", 6, 15, 207, 111, {
        {1,   CK::DefPushButton,   "OK",               133, 37, 50, 14, Button},
        {2,   CK::PushButton,      "Cancel",           133, 63, 50, 14, Button},
        {101, CK::AutoRadioButton, "256 échantillons", 27,  23, 69, 12, Child},
        {102, CK::AutoRadioButton, "64 échantillons",  27,  40, 69, 12, Child},
        {103, CK::AutoRadioButton, "32 échantillons",  27,  59, 69, 12, Child},
        {104, CK::AutoRadioButton, "16 échantillons",  27,  79, 69, 12, Child},
        {105, CK::GroupBox,        "Type de signal",   12,  7,  99, 92, Child},
    }},
    {1500, "Selection de la page active", 16, 29, 129, 107, {
        {1,   CK::DefPushButton, "OK",            64, 23, 56, 14, Button},
        {2,   CK::PushButton,    "Cancel",        64, 69, 56, 14, Button},
        {101, CK::ListBox,       "Page active",   12, 21, 36, 68, List},
        {102, CK::PushButton,    "Remise à Zéro", 64, 46, 56, 14, Button},
    }},
    {2500, "Edition des échantillons", 34, 38, 203, 174, {
        {1,   CK::DefPushButton, "OK",          140, 146, 50,  14,  Button},
        {2,   CK::PushButton,    "Change",      140, 47,  50,  14,  Button},
        {101, CK::ListBox,       nullptr,       16,  26,  110, 114, List},
        {102, CK::Edit,          "",            51,  148, 35,  13,  Child | WS_BORDER | WS_TABSTOP | ES_LEFT},
        {103, CK::PushButton,    "Abandon",     140, 70,  50,  14,  Button},
        {104, CK::PushButton,    "Accepte",     140, 93,  50,  14,  Button},
        {155, CK::Static,        "PAGE_ACTIVE", 17,  10,  108, 10,  Child | WS_GROUP | SS_LEFT},
    }},
    // The author's notice (third control) is free text, checked apart.
    {3000, "A propos de Zandrel", 96, 59, 207, 154, {
        {1,  CK::DefPushButton, "OK",                        78, 129, 50,  14, Button},
        {-1, CK::Static,        "Zandrel V1.0",              45, 19,  118, 9,  Child | WS_GROUP | SS_CENTER},
        {-1, CK::Static,        nullptr,                     45, 34,  118, 12, Child | WS_GROUP | SS_CENTER},
        {-1, CK::Static,        "Générateur de fonction",    64, 52,  79,  13, Child | WS_GROUP | SS_LEFT},
        {-1, CK::Static,        "synthétisée par une EPROM", 45, 71,  118, 13, Child | WS_GROUP | SS_CENTER},
        {-1, CK::Icon,          nullptr,                     98, 92,  18,  20, Child},
    }},
};

class DialogTest : public testing::TestWithParam<TDialogCase> {};

TEST_P(DialogTest, TemplateMatchesItsLayout)
{
    const TDialogCase& want = GetParam();
    const TDialogTemplate* t = FindDialog(want.Id);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->Caption, want.Caption);
    EXPECT_EQ((TRect{t->X, t->Y, t->X + t->W, t->Y + t->H}), (TRect{want.X, want.Y, want.X + want.W, want.Y + want.H}));
    EXPECT_STREQ(t->FontFace, "MS Sans Serif");
    EXPECT_EQ(t->FontPoints, 8);
    EXPECT_EQ(t->Style & Modal, Modal) << "a visible modal popup with caption and system menu";
    EXPECT_FALSE(t->Style & WS_CHILD);

    ASSERT_EQ(t->ControlCount, static_cast<int>(want.Controls.size()));
    for (int i = 0; i < t->ControlCount; ++i) {
        const TControlTemplate& c = t->Controls[i];
        const TControlRow& w = want.Controls[i];
        SCOPED_TRACE(testing::Message() << "control " << i << " id " << w.Id);
        EXPECT_EQ(c.Id, w.Id);
        EXPECT_EQ(c.Kind, w.Kind);
        if (w.Text) {
            EXPECT_STREQ(c.Text, w.Text);
        } else if (w.Kind != CK::Static) {
            EXPECT_TRUE(c.Text == nullptr || *c.Text == '\0') << Str(c.Text);
        }
        EXPECT_EQ((TRect{c.X, c.Y, c.X + c.W, c.Y + c.H}), (TRect{w.X, w.Y, w.X + w.W, w.Y + w.H}));
        EXPECT_EQ(c.Style, w.Style);
        EXPECT_EQ(c.IconId, w.Kind == CK::Icon ? 100 : 0);
    }
    // The platform gives the focus to the first tab stop: OK in every dialog.
    for (int i = 0; i < t->ControlCount; ++i) {
        if (t->Controls[i].Style & WS_TABSTOP) {
            EXPECT_EQ(t->Controls[i].Id, 1);
            EXPECT_EQ(t->Controls[i].Kind, CK::DefPushButton);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramDialogs, DialogTest, testing::ValuesIn(Dialogs),
                         [](const testing::TestParamInfo<TDialogCase>& info) {
                             return "Dialog" + std::to_string(info.param.Id);
                         });

TEST(AboutBoxTest, AuthorNoticeFitsItsLine)
{
    const TDialogTemplate* t = FindDialog(3000);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->ControlCount, 3);
    const char* notice = t->Controls[2].Text;
    ASSERT_NE(notice, nullptr);
    // A dialog unit is a quarter of the average character: 118 units hold
    // about 29 average characters on one line (12 units is one line high).
    size_t characters = 0;
    for (const char* p = notice; *p; ++p)
        characters += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    EXPECT_GT(characters, 0u);
    EXPECT_LE(characters, 118u / 4) << notice;
    EXPECT_EQ(std::strchr(notice, '\n'), nullptr);
}

TEST(ResourcesTest, NothingElseIsLinkedIn)
{
    const TResourceSet& set = ProgramResources();
    EXPECT_EQ(set.MenuCount, 1);
    EXPECT_EQ(set.DialogCount, 4);
    EXPECT_EQ(set.IconCount, 1);
    EXPECT_EQ(FindDialog(1), nullptr);
    EXPECT_EQ(FindMenu(100), nullptr);
}

// --- icon 100 ---------------------------------------------------------------

struct TXpm {
    int Width = 0, Height = 0;
    std::map<char, std::string> Colours;  // key -> colour, "None" transparent
    std::vector<std::string> Rows;
};

TXpm ParseXpm(const char* const* xpm)
{
    TXpm image;
    int colours = 0, perPixel = 0;
    EXPECT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &image.Width, &image.Height, &colours, &perPixel), 4);
    EXPECT_EQ(perPixel, 1);
    for (int i = 0; i < colours; ++i) {
        std::istringstream line(xpm[1 + i] + 1);
        std::string c, value;
        line >> c >> value;
        EXPECT_EQ(c, "c") << xpm[1 + i];
        EXPECT_TRUE(image.Colours.emplace(xpm[1 + i][0], value).second) << "colour key used twice";
    }
    for (int y = 0; y < image.Height; ++y)
        image.Rows.emplace_back(xpm[1 + colours + y]);
    return image;
}

// Bounding box of the pixels of one colour; empty when there are none.
TRect Extent(const TXpm& image, const std::string& colour)
{
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const auto it = image.Colours.find(image.Rows[y][x]);
            if (it == image.Colours.end() || it->second != colour)
                continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    return box;
}

TEST(IconTest, Is32By32In16ColoursOnATransparentBackground)
{
    const TIconResource* icon = FindIcon(100);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->Xpm, nullptr);
    const TXpm image = ParseXpm(icon->Xpm);
    ASSERT_EQ(image.Width, 32);
    ASSERT_EQ(image.Height, 32);
    EXPECT_LE(image.Colours.size(), 16u);
    for (const std::string& row : image.Rows) {
        ASSERT_EQ(row.size(), 32u) << row;
        for (char c : row)
            ASSERT_TRUE(image.Colours.count(c)) << "undefined colour key '" << c << "'";
    }
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(image.Colours.at(image.Rows[y][x]), "None") << x << "," << y;
}

// The layer draws the icon through Qt's own reader.
TEST(IconTest, QtReadsItWithItsTransparency)
{
    const QImage image(FindIcon(100)->Xpm);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(QColor(image.pixel(8, 20)), QColor(255, 0, 255)) << "the chip's body";
}

// The chip on the left with its window inside, the arrow right of it, the
// sine below the arrow.
TEST(IconTest, ShowsChipArrowAndSineWhereDescribed)
{
    const TXpm image = ParseXpm(FindIcon(100)->Xpm);
    const TRect chip = Extent(image, "#FF00FF");
    const TRect pins = Extent(image, "#000000");
    const TRect window = Extent(image, "#FFFF00");
    const TRect arrow = Extent(image, "#0000FF");
    const TRect sine = Extent(image, "#FF0000");
    for (const TRect& r : {chip, pins, window, arrow, sine})
        ASSERT_FALSE(r.IsEmpty());

    EXPECT_GT(chip.Height(), chip.Width()) << "long sides upright";
    EXPECT_LT(pins.left, chip.left);
    EXPECT_GT(pins.right, chip.right);
    EXPECT_GT(window.left, chip.left);
    EXPECT_LT(window.right, chip.right);
    EXPECT_GT(window.top, chip.top);
    EXPECT_LT(window.bottom, chip.bottom);
    EXPECT_GE(arrow.left, pins.right);
    EXPECT_GE(sine.left, pins.right);
    EXPECT_GE(sine.top, arrow.bottom);
    // Pointing right: the arrow is tallest near its right end.
    auto columnHeight = [&](int x) {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            n += image.Colours.at(image.Rows[y][x]) == "#0000FF";
        return n;
    };
    EXPECT_GT(columnHeight(arrow.right - 5), columnHeight(arrow.left));
}

}  // namespace
