// The program's resources at work: the menu's keys, the controls that the
// program's dialogs address, the About box's notice and icon 100.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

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

#include "modal_helpers.h"
#include "platform/dlgcontrols_p.h"
#include "program_fixture.h"
#include "res/resources.h"

namespace {

// Alt plus a letter must lead to one item only, on the bar and in each popup.
TEST(MenuTest, MnemonicsAreUniqueAtEachLevel)
{
    const TMenuEntry* menu = FindMenu(MENU_MAIN);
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

// --- the controls the program addresses -------------------------------------

struct TAddressed {
    int Id;
    const char* QtClass;  // what the layer builds for the control's kind
};

struct TDialogCase {
    const char* Name;
    int ResId;
    std::vector<TAddressed> Controls;
};

// Each id that the dialogs' code sends to names a control of the kind the
// messages are meant for, in the template the dialog is built from.
const TDialogCase Dialogs[] = {
    {"Edit", DLG_EDIT, {
        {IDOK,            "QPushButton"},
        {IDC_EDIT_CHANGE, "QPushButton"},
        {IDC_EDIT_LIST,   "QListWidget"},
        {IDC_EDIT_VALUE,  "QLineEdit"},
        {IDC_EDIT_ABORT,  "QPushButton"},
        {IDC_EDIT_ACCEPT, "QPushButton"},
        {IDC_EDIT_PAGE,   "QLabel"},
    }},
    {"TypeSignal", DLG_TYPESIGNAL, {
        {IDOK,               "QPushButton"},
        {IDCANCEL,           "QPushButton"},
        {IDC_TYPE_FIRST,     "QRadioButton"},
        {IDC_TYPE_FIRST + 1, "QRadioButton"},
        {IDC_TYPE_FIRST + 2, "QRadioButton"},
        {IDC_TYPE_FIRST + SIGNAL_TYPE_COUNT - 1, "QRadioButton"},
    }},
    {"Page", DLG_PAGE, {
        {IDOK,          "QPushButton"},
        {IDCANCEL,      "QPushButton"},
        {IDC_PAGE_LIST, "QListWidget"},
        {IDC_PAGE_RAZ,  "QPushButton"},
    }},
    {"About", DLG_ABOUT, {
        {IDOK, "QPushButton"},
    }},
};

// Looks the controls up as the program does, once the dialog is built.
class TProbe : public TDialog {
public:
    TProbe(TWindow* parent, const TDialogCase& c) : TDialog(parent, c.ResId), Case(c) {}

    bool EvInitDialog(HWND focus) override
    {
        for (const TAddressed& a : Case.Controls) {
            const HWND control = GetDlgItem(a.Id);
            EXPECT_STREQ(control ? dlgctl::FromHandle(control)->metaObject()->className() : "nothing", a.QtClass)
                << "control " << a.Id;
        }
        return TDialog::EvInitDialog(focus);
    }

private:
    const TDialogCase& Case;
};

class ResourcesTest : public ProgramTest {};

TEST_F(ResourcesTest, EveryControlTheProgramAddressesExists)
{
    for (const TDialogCase& c : Dialogs) {
        SCOPED_TRACE(c.Name);
        TProbe probe(view, c);
        ModalScript script({Press("OK")});
        EXPECT_EQ(probe.Execute(), IDOK);
    }
}

// What a dialog needs of its template, whatever its controls: ids that find
// one control each, controls inside the dialog and clear of each other (a
// group box frames others), one default button for Return, and a tab stop
// to take the focus first.
TEST(DialogTemplateTest, ControlsAreDistinctInsideTheDialogWithOneDefault)
{
    auto overlap = [](const TControlTemplate& a, const TControlTemplate& b) {
        return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
    };
    for (const TDialogCase& c : Dialogs) {
        SCOPED_TRACE(c.Name);
        const TDialogTemplate* t = FindDialog(c.ResId);
        ASSERT_NE(t, nullptr);
        std::set<int> ids;
        int defaults = 0, tabStops = 0;
        for (int i = 0; i < t->ControlCount; ++i) {
            const TControlTemplate& control = t->Controls[i];
            SCOPED_TRACE(control.Text ? control.Text : "control " + std::to_string(i));
            if (control.Id != -1) {
                EXPECT_TRUE(ids.insert(control.Id).second) << "id " << control.Id << " used twice";
            }
            EXPECT_GE(control.X, 0);
            EXPECT_GE(control.Y, 0);
            EXPECT_GT(control.W, 0);
            EXPECT_GT(control.H, 0);
            EXPECT_LE(control.X + control.W, t->W);
            EXPECT_LE(control.Y + control.H, t->H);
            defaults += control.Kind == TControlKind::DefPushButton;
            tabStops += (control.Style & WS_TABSTOP) != 0;
            for (int j = i + 1; j < t->ControlCount; ++j) {
                const TControlTemplate& other = t->Controls[j];
                if (control.Kind != TControlKind::GroupBox && other.Kind != TControlKind::GroupBox) {
                    EXPECT_FALSE(overlap(control, other)) << "overlaps control " << j;
                }
            }
        }
        EXPECT_EQ(defaults, 1);
        EXPECT_GT(tabStops, 0);
    }
}

TEST(AboutBoxTest, AuthorNoticeFitsItsLine)
{
    const TDialogTemplate* t = FindDialog(DLG_ABOUT);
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
    const TIconResource* icon = FindIcon(ICON_MAIN);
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
    const QImage image(FindIcon(ICON_MAIN)->Xpm);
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
    const TXpm image = ParseXpm(FindIcon(ICON_MAIN)->Xpm);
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
