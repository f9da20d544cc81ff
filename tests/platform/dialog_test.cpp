// Dialogs built from templates, their routing and their controls, on the
// real widgets.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gui_helpers.h"
#include "platform/platform.h"

namespace {

// Opens dialogs from the test templates and drives them through real Qt widgets. Execute does not
// return while a dialog is open, so RunDialog first hands WithModal a callback, which acts on the
// open dialog. After Execute the widgets are gone; callbacks therefore either check on the spot or
// copy what they saw into locals for the checks that follow. Small TDialog subclasses record which
// handlers the response tables reach. The numbers here must agree with the dialog templates.
constexpr int ListDialog = 10;   // sorted list 101, field 102, buttons 1 2 103 104, label 155
constexpr int RadioDialog = 20;  // OK 1, Cancel 2, radios 101..104, group box 105
constexpr int AboutDialog = 30;  // two texts, icon 100, OK last
constexpr int SmallDialog = 40;  // 8-point font
constexpr int LargeDialog = 41;  // the same in 16 points

LPARAM Text(const char* s)
{
    // Message parameters are integers, so the pointer travels as one. The text must live until the
    // call returns, as the literals and local arrays used here do.
    return reinterpret_cast<LPARAM>(s);
}

template <class W = QWidget> W* Item(const TWindow& dialog, int id)
{
    // Null when the dialog has no such control or it is of another widget class, so a test that
    // uses the result directly also requires the control to exist.
    return qobject_cast<W*>(reinterpret_cast<QWidget*>(dialog.GetDlgItem(id)));
}

int RunDialog(TDialog& dialog, std::function<void(QWidget*)> answer)
{
    return WithModal(std::move(answer), [&] { return dialog.Execute(); });
}

// Runs `body` inside a plain dialog that is open, then closes it.
void WithDialog(int resId, const std::function<void(TDialog&, QWidget*)>& body)
{
    TDialog dialog(nullptr, resId);
    RunDialog(dialog, [&](QWidget* modal) { body(dialog, modal); });
}

QWidget* FocusTarget(QWidget* modal)
{
    // focusWidget is null when no child has been given the focus; the key then goes to the dialog
    // itself.
    return modal->focusWidget() ? modal->focusWidget() : modal;
}

// Reads the widget rather than sending LB_GETTEXT, so the order is checked independently of the
// messages under test.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// A dialog class with entries of its own before TDialog's.
class TProbeDialog : public TDialog {
public:
    explicit TProbeDialog(int resId) : TDialog(nullptr, resId) {}

    // Counts and does not close, so a dialog that stays open shows that this handler ran in place
    // of TDialog's.
    void CmTwo() { ++Twos; }
    void CmList() { ++ListCommands; }
    void EvClose()
    {
        ++Closes;
        // Closes with IDOK because a plain dialog gives IDCANCEL for the same action; the result
        // tells which of the two handled it.
        CloseWindow(IDOK);
    }

    int Twos = 0;
    int ListCommands = 0;
    int Closes = 0;
};

class TBindsTwo : public TProbeDialog {
public:
    using TProbeDialog::TProbeDialog;
    DECLARE_RESPONSE_TABLE(TBindsTwo);
};

// Rows with message 0 bind a command by its number, and the row of zeros and nulls ends the table.
// The base named is TDialog, since TProbeDialog has no table of its own; what is not found here
// goes on to TDialog's.
DEFINE_RESPONSE_TABLE1(TBindsTwo, TDialog)
    {0,   2,   v_Dispatch, &TBindsTwo::CmTwo},
    {0,   101, v_Dispatch, &TBindsTwo::CmList},
    {0,   0,   nullptr,    nullptr},
END_RESPONSE_TABLE;

class TBindsClose : public TProbeDialog {
public:
    using TProbeDialog::TProbeDialog;
    DECLARE_RESPONSE_TABLE(TBindsClose);
};

// Binds the message itself and not a command, so the title bar's close arrives here before it can
// turn into command 2.
DEFINE_RESPONSE_TABLE1(TBindsClose, TDialog)
    {WM_CLOSE, 0, v_Dispatch, &TBindsClose::EvClose},
    {0,        0, nullptr,    nullptr},
END_RESPONSE_TABLE;

// ---- routing and closing ----

struct CloseCase {
    const char* name;
    int resId;
    // Performs a single action on the open dialog, which must be enough to close it.
    std::function<void(TDialog&, QWidget*)> act;
    int expected;
};

TEST(Dialog, PlainDialogClosesWithTheResultOfItsButtonsAndKeys)
{
    const std::vector<CloseCase> cases = {
        {"Escape", ListDialog, [](TDialog&, QWidget* m) { SendKey(FocusTarget(m), Qt::Key_Escape); }, IDCANCEL},
        {"Escape in a field", ListDialog, [](TDialog& d, QWidget*) { SendKey(Item(d, 102), Qt::Key_Escape); }, IDCANCEL},
        {"title-bar close", ListDialog, [](TDialog&, QWidget* m) { m->close(); }, IDCANCEL},
        {"OK button", ListDialog, [](TDialog& d, QWidget*) { Item<QPushButton>(d, 1)->click(); }, IDOK},
        {"Cancel button", RadioDialog, [](TDialog& d, QWidget*) { Item<QPushButton>(d, 2)->click(); }, IDCANCEL},
        {"Enter in a field clicks the default button", ListDialog,
         [](TDialog& d, QWidget*) { SendKey(Item(d, 102), Qt::Key_Return); }, IDOK},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDialog dialog(nullptr, c.resId);
        // Noted inside the callback, straight after the action. A dialog that the action left open
        // would otherwise look the same once it had been closed by other means.
        bool closedByAction = false;
        const int result = RunDialog(dialog, [&](QWidget* modal) {
            c.act(dialog, modal);
            closedByAction = !modal->isVisible();
        });
        EXPECT_TRUE(closedByAction);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(Dialog, ClassTableComesBeforeTheDialogsOwn)
{
    // Escape, the title bar's close and button 2 all arrive as command 2,
    // which this class binds: none of them closes the dialog.
    TBindsTwo dialog(ListDialog);
    std::vector<bool> openAfter;
    const int result = RunDialog(dialog, [&](QWidget* modal) {
        SendKey(FocusTarget(modal), Qt::Key_Escape);
        openAfter.push_back(modal->isVisible());
        modal->close();
        openAfter.push_back(modal->isVisible());
        Item<QPushButton>(dialog, 2)->click();
        openAfter.push_back(modal->isVisible());
        // Command 1 has no row in TBindsTwo, so the search goes on to the base table, which closes
        // the dialog.
        Item<QPushButton>(dialog, 1)->click();  // TDialog's own OK still applies
    });
    EXPECT_EQ(openAfter, std::vector<bool>({true, true, true}));
    // One count for each of Escape, close and button 2.
    EXPECT_EQ(dialog.Twos, 3);
    EXPECT_EQ(result, IDOK);
}

TEST(Dialog, TitleBarCloseIsWmCloseThroughTheTable)
{
    TBindsClose dialog(ListDialog);
    const int result = RunDialog(dialog, [](QWidget* modal) { modal->close(); });
    // Exactly one call: the CloseWindow inside the handler must not bring a second WM_CLOSE.
    EXPECT_EQ(dialog.Closes, 1);
    EXPECT_EQ(result, IDOK);
}

TEST(Dialog, WindowIsGoneAfterExecuteAndRunsOnce)
{
    TDialog dialog(nullptr, ListDialog);
    // A QPointer turns null when its widget is destroyed, so it can still be asked after Execute.
    QPointer<QWidget> shown;
    RunDialog(dialog, [&](QWidget* modal) {
        shown = modal;
        Item<QPushButton>(dialog, 1)->click();
    });
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(dialog.GetDlgItem(1), nullptr);
    EXPECT_EQ(HandleOf(dialog), nullptr);
    // A dialog object serves for one run; a second Execute returns -1 and opens nothing. It is
    // called without RunDialog because no modal is expected.
    EXPECT_EQ(dialog.Execute(), -1);

    // No template has number 999, and this too is reported as -1.
    TDialog missing(nullptr, 999);
    EXPECT_EQ(missing.Execute(), -1);
}

TEST(Dialog, ModalOverTheParentsTopLevelWindowWithItsCaption)
{
    TWindow parent(nullptr);
    // The parent needs its widget before the dialog runs, as the dialog is to be placed over that
    // widget's top-level window.
    parent.Create();
    ASSERT_NE(OuterWidgetOf(parent), nullptr);
    TDialog dialog(&parent, ListDialog);
    QWidget* owner = nullptr;
    bool modalFlag = false;
    QString caption;
    RunDialog(dialog, [&](QWidget* modal) {
        owner = modal->parentWidget();
        // Both are asked while the dialog is open: that it is marked modal, and that it is the one
        // Qt now treats as active.
        modalFlag = modal->isModal() && QApplication::activeModalWidget() == modal;
        caption = modal->windowTitle();
        Item<QPushButton>(dialog, 1)->click();
    });
    EXPECT_EQ(owner, OuterWidgetOf(parent)->window());
    EXPECT_TRUE(modalFlag);
    EXPECT_EQ(caption, QString::fromUtf8("Edition des échantillons"));
}

// ---- set-up and focus ----

class TInitProbe : public TDialog {
public:
    TInitProbe(int resId, bool result) : TDialog(nullptr, resId), Result(result) {}

    void SetupWindow() override { ++SetUps; }
    // Runs the base handler first, then records what is already true at this point. With Result
    // false it moves the focus itself and returns false, which tells the dialog to leave the focus
    // where it is.
    bool EvInitDialog(HWND focus) override
    {
        TDialog::EvInitDialog(focus);
        FocusArgument = focus;
        VisibleAtInit = WidgetOf(*this) && WidgetOf(*this)->isVisible();
        ControlsAtInit = GetDlgItem(1) != nullptr;
        if (!Result)
            SetFocus(GetDlgItem(102));
        return Result;
    }

    bool Result;
    int SetUps = 0;
    HWND FocusArgument = nullptr;
    // This and the next field start with the opposite of what the test expects, so a handler that
    // is never called cannot pass.
    bool VisibleAtInit = true;
    bool ControlsAtInit = false;
};

TEST(Dialog, EvInitDialogRunsBeforeShowingAndTheFirstTabStopGetsTheFocus)
{
    // In this template the only tab stop, OK, is the last control.
    TInitProbe dialog(AboutDialog, true);
    QWidget* focused = nullptr;
    QWidget* ok = nullptr;
    RunDialog(dialog, [&](QWidget* modal) {
        focused = modal->focusWidget();
        ok = Item(dialog, 1);
        Item<QPushButton>(dialog, 1)->click();
    });
    EXPECT_EQ(dialog.SetUps, 1);
    EXPECT_FALSE(dialog.VisibleAtInit);
    EXPECT_TRUE(dialog.ControlsAtInit);
    // The control that is about to get the focus is announced as the argument, and the next check
    // confirms that it did get it.
    EXPECT_EQ(reinterpret_cast<QWidget*>(dialog.FocusArgument), ok);
    EXPECT_EQ(focused, ok);
}

TEST(Dialog, FocusSetByEvInitDialogStaysWhenItReturnsFalse)
{
    TInitProbe dialog(ListDialog, false);
    QWidget* focused = nullptr;
    QWidget* field = nullptr;
    RunDialog(dialog, [&](QWidget* modal) {
        focused = modal->focusWidget();
        field = Item(dialog, 102);
    });
    // OK is the first tab stop of this template and would have had the focus by default, so field
    // 102 shows that the handler's choice was kept.
    EXPECT_EQ(focused, field);
}

// ---- geometry ----

struct Measured {
    // Pixels per base unit of the dialog's font, across and down; all other members are pixels
    // too, except points.
    int baseX = 0, baseY = 0;
    QSize size, minSize, maxSize;
    QRect ok, list;
    int points = 0;
};

Measured Measure(int resId)
{
    Measured m;
    TDialog dialog(nullptr, resId);
    RunDialog(dialog, [&](QWidget* modal) {
        // The original's base units: average letter width, font height.
        const QFontMetrics fm(modal->font());
        // The width of 52 letters over 26 is twice the average, and adding 1 before halving rounds
        // it. A width of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
        m.baseX = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
        m.baseY = fm.height();
        m.size = modal->size();
        m.minSize = modal->minimumSize();
        m.maxSize = modal->maximumSize();
        // Geometry is copied out here because the controls no longer exist when Measure returns.
        m.ok = Item(dialog, 1)->geometry();
        m.list = Item(dialog, 101)->geometry();
        m.points = modal->font().pointSize();
    });
    return m;
}

// A unit is a quarter of baseX across and an eighth of baseY down. A width of 50 with baseX 6 is
// 75 pixels; a height of 14 with baseY 13 is 22.75, so the tolerance of 1 accepts rounding either
// way.
void ExpectDialogUnits(const Measured& m, const QRect& got, int x, int y, int w, int h)
{
    EXPECT_NEAR(got.x(), x * m.baseX / 4.0, 1.0);
    EXPECT_NEAR(got.y(), y * m.baseY / 8.0, 1.0);
    EXPECT_NEAR(got.width(), w * m.baseX / 4.0, 1.0);
    EXPECT_NEAR(got.height(), h * m.baseY / 8.0, 1.0);
}

TEST(Dialog, DialogUnitsScaleWithTheFont)
{
    const Measured small = Measure(SmallDialog);
    const Measured large = Measure(LargeDialog);
    EXPECT_EQ(small.points, 8);
    EXPECT_EQ(large.points, 16);
    for (const Measured* m : {&small, &large}) {
        SCOPED_TRACE(m->points);
        // With a base of 0 the expected sizes would all be 0 and say nothing, so the test stops
        // here.
        ASSERT_GT(m->baseX, 0);
        ExpectDialogUnits(*m, QRect(QPoint(0, 0), m->size), 0, 0, 120, 80);
        ExpectDialogUnits(*m, m->ok, 40, 60, 50, 14);
        ExpectDialogUnits(*m, m->list, 8, 8, 100, 40);
        EXPECT_EQ(m->minSize, m->size);  // fixed size
        EXPECT_EQ(m->maxSize, m->size);
    }
    EXPECT_GT(large.baseX, small.baseX);
    EXPECT_GT(large.baseY, small.baseY);
    // Doubling the points need not double the pixels exactly, so more than one and a half times
    // the width is enough.
    EXPECT_GT(large.size.width(), small.size.width() * 3 / 2);
}

// ---- list box ----

TEST(ListBox, SortedListKeepsCaseInsensitiveOrder)
{
    WithDialog(ListDialog, [](TDialog& d, QWidget*) {
        // Each line lands at its place among those already there.
        const std::vector<std::pair<const char*, LRESULT>> adds = {
            {"banana", 0}, {"Cherry", 1}, {"apple", 0}, {"Apple pie", 1}, {"BANANA split", 3}, {"apricot", 2},
        };
        // The index returned is the place at that moment, not the final one. "BANANA split" lands
        // at 3, after apple, Apple pie and banana; "apricot" then goes in at 2 and pushes it to 4.
        for (const auto& [text, index] : adds)
            EXPECT_EQ(d.SendDlgItemMessage(101, LB_ADDSTRING, 0, Text(text)), index) << text;
        EXPECT_EQ(Lines(*Item<QListWidget>(d, 101)),
                  QStringList({"apple", "Apple pie", "apricot", "banana", "BANANA split", "Cherry"}));

        // The unsorted list keeps the order of adding.
        EXPECT_EQ(d.SendDlgItemMessage(106, LB_ADDSTRING, 0, Text("b")), 0);
        // "A" would sort before "b"; index 1 shows that it was simply appended.
        EXPECT_EQ(d.SendDlgItemMessage(106, LB_ADDSTRING, 0, Text("A")), 1);
    });
}

TEST(ListBox, SampleLinesReplacedInPlaceAsTheEditorDoes)
{
    WithDialog(ListDialog, [](TDialog& d, QWidget*) {
        std::vector<int> order(256);
        for (int n = 0; n < 256; ++n)
            order[static_cast<size_t>(n)] = n;
        // The order of adding must not matter to a sorted list. The fixed seed repeats the same
        // order on each run, so a failure can be reproduced.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        char line[32];
        for (int n : order) {
            // Three digits with leading zeros make the order of the texts the order of the
            // numbers, so sample n ends up on line n.
            wsprintf(line, "Ech (%03d)= %03d", n, 255 - n);
            d.SendDlgItemMessage(101, LB_ADDSTRING, 0, Text(line));
        }
        // Steps of 51 visit 0, 51, 102, 153, 204 and 255, which takes in both ends of the list.
        for (int n = 0; n < 256; n += 51) {
            char text[32] = {};
            EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(text)), 14);
            wsprintf(line, "Ech (%03d)= %03d", n, 255 - n);
            EXPECT_STREQ(text, line);
        }
        // Select by the whole old line, delete it, add the new one, select it.
        const LRESULT old = d.SendDlgItemMessage(101, LB_SELECTSTRING, static_cast<WPARAM>(-1), Text("Ech (017)= 238"));
        EXPECT_EQ(old, 17);
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCURSEL), 17);
        // The result is the number of lines left: 256 less one.
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_DELETESTRING, static_cast<WPARAM>(old)), 255);
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCURSEL), LB_ERR);  // the selected line went with it
        // The new value does not move the line: "Ech (017)" already differs from its neighbours
        // 016 and 018, so it sorts into place 17 again.
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_ADDSTRING, 0, Text("Ech (017)= 200")), 17);
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_SELECTSTRING, static_cast<WPARAM>(-1), Text("Ech (017)= 200")), 17);
        EXPECT_EQ(Item<QListWidget>(d, 101)->currentItem()->text(), "Ech (017)= 200");
    });
}

struct SearchCase {
    WPARAM start;
    const char* prefix;
    LRESULT found;
    LRESULT selectedAfter;  // selection before each case: line 3
};

TEST(ListBox, SelectAndFindTheFirstLineBeginningWithAText)
{
    // The start -1 means that the search begins with the first line; WPARAM is unsigned, hence the
    // cast.
    const WPARAM top = static_cast<WPARAM>(-1);
    const std::vector<SearchCase> cases = {
        {top, "APP", 0, 0},
        {0, "app", 1, 1},  // searches after the start line
        {1, "app", 0, 0},  // and wraps round to the top
        {top, "b", 3, 3},
        {top, "", 0, 0},
        {top, "pie", LB_ERR, 3},  // "begins with", not "contains"
        {top, "apples", LB_ERR, 3},
    };
    WithDialog(ListDialog, [&](TDialog& d, QWidget*) {
        for (const char* line : {"apple", "Apple pie", "apricot", "banana"})
            d.SendDlgItemMessage(101, LB_ADDSTRING, 0, Text(line));
        for (const SearchCase& c : cases) {
            // The start is cast to a signed type so that -1 is printed as such and not as a huge
            // number.
            SCOPED_TRACE(std::string(c.prefix) + " from " + std::to_string(static_cast<intptr_t>(c.start)));
            ASSERT_EQ(d.SendDlgItemMessage(101, LB_SELECTSTRING, top, Text("banana")), 3);
            EXPECT_EQ(d.SendDlgItemMessage(101, LB_SELECTSTRING, c.start, Text(c.prefix)), c.found);
            EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCURSEL), c.selectedAfter);
        }
    });
}

TEST(ListBox, TextsAndDeletion)
{
    WithDialog(ListDialog, [](TDialog& d, QWidget*) {
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCURSEL), LB_ERR);  // nothing selected at first
        for (const char* line : {"Page 0", "Page 1", "Zéro"})
            d.SendDlgItemMessage(101, LB_ADDSTRING, 0, Text(line));
        char text[16];
        // Filled with x so that the zero ending the text must come from the call.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 5);  // UTF-8 bytes
        EXPECT_STREQ(text, "Zéro");
        // Three lines have the indexes 0 to 2, so 3 is the first one out of range.
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), LB_ERR);

        EXPECT_EQ(d.SendDlgItemMessage(101, LB_SELECTSTRING, static_cast<WPARAM>(-1), Text("Z")), 2);
        // Two lines are left. The selected "Zéro" was at 2 and is now at 1, and the selection must
        // follow the line, not the index.
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_DELETESTRING, 0), 2);
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCURSEL), 1);  // the selected line moved up
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_DELETESTRING, 5), LB_ERR);
        EXPECT_EQ(Lines(*Item<QListWidget>(d, 101)), QStringList({"Page 1", QString::fromUtf8("Zéro")}));
    });
}

TEST(ListBox, ClicksAndDoubleClicksReachNoTableEntry)
{
    TBindsTwo dialog(ListDialog);  // binds command 101, the list's identifier
    LRESULT selected = LB_ERR;
    bool stillOpen = false;
    RunDialog(dialog, [&](QWidget* modal) {
        for (const char* line : {"Page 0", "Page 1", "Page 2"})
            dialog.SendDlgItemMessage(101, LB_ADDSTRING, 0, Text(line));
        auto* list = Item<QListWidget>(dialog, 101);
        const QPoint at = list->visualItemRect(list->item(1)).center();
        // The rectangle of an item is in the viewport's coordinates, so the clicks go to the
        // viewport and not to the list widget.
        Click(list->viewport(), at);
        DoubleClick(list->viewport(), at);
        selected = dialog.SendDlgItemMessage(101, LB_GETCURSEL);
        stillOpen = modal->isVisible();
    });
    EXPECT_EQ(selected, 1);  // the clicks landed
    EXPECT_TRUE(stillOpen);
    // Control 101 has the number of a bound command, so a click passed on as a command would have
    // been counted here.
    EXPECT_EQ(dialog.ListCommands, 0);
    EXPECT_EQ(dialog.Twos, 0);
}

// ---- edit field ----

struct GetTextCase {
    const char* text;
    WPARAM size;  // the buffer, terminating zero included
    const char* expected;
    LRESULT length;
};

TEST(Edit, GetTextCopiesAtMostSizeLessOneBytesOnCharacterBoundaries)
{
    // "12é4" in 4 bytes leaves three before the zero: 1, 2 and half of é. The half is dropped,
    // giving "12" and 2; with 5 bytes é fits whole and the length is 4.
    const std::vector<GetTextCase> cases = {
        {"12345", 5, "1234", 4},   {"12345", 6, "12345", 5}, {"12345", 64, "12345", 5},
        {"12é4", 4, "12", 2},      {"12é4", 5, "12é", 4},    {"12é4", 6, "12é4", 5},
        {"abc", 1, "", 0},         {"", 5, "", 0},
    };
    WithDialog(ListDialog, [&](TDialog& d, QWidget*) {
        for (const GetTextCase& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.size));
            d.SendDlgItemMessage(105, WM_SETTEXT, 0, Text(c.text));
            char buffer[64];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_EQ(d.SendDlgItemMessage(105, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)), c.length);
            EXPECT_STREQ(buffer, c.expected);
            // The bytes past the stated size must still be x, so the call may not clear the rest
            // of the array either.
            EXPECT_TRUE(std::all_of(buffer + c.size, buffer + sizeof buffer, [](char ch) { return ch == 'x'; }));
        }
        char untouched[4] = {'x', 'x', 'x', 'x'};
        // With size 0 not even the zero may be written.
        EXPECT_EQ(d.SendDlgItemMessage(105, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(untouched)), 0);
        EXPECT_EQ(untouched[0], 'x');
    });
}

TEST(Edit, ReplaceSelectionInsertsAtTheCaret)
{
    WithDialog(ListDialog, [](TDialog& d, QWidget*) {
        auto* field = Item<QLineEdit>(d, 102);
        // As the editor shows a value: empty the field, insert at the caret.
        d.SendDlgItemMessage(102, WM_SETTEXT, 0, Text("999"));
        d.SendDlgItemMessage(102, WM_SETTEXT, 0, Text(""));
        d.SendDlgItemMessage(102, EM_REPLACESEL, 0, Text("7"));
        EXPECT_EQ(field->text(), "7");
        // The caret ends up behind what was inserted, so the next insertion continues the text, as
        // the é below does.
        EXPECT_EQ(field->cursorPosition(), 1);
        d.SendDlgItemMessage(102, EM_REPLACESEL, 0, Text("é"));
        EXPECT_EQ(field->text(), QString::fromUtf8("7é"));

        // WM_SETTEXT puts the caret at the start; what the user selected is replaced.
        d.SendDlgItemMessage(102, WM_SETTEXT, 0, Text("1234"));
        d.SendDlgItemMessage(102, EM_REPLACESEL, 0, Text("0"));
        EXPECT_EQ(field->text(), "01234");
        // Selects the two characters from position 1 of "01234", that is "12". They give way to x,
        // and the caret stands behind it at 2.
        field->setSelection(1, 2);
        d.SendDlgItemMessage(102, EM_REPLACESEL, 0, Text("x"));
        EXPECT_EQ(field->text(), "0x34");
        EXPECT_EQ(field->cursorPosition(), 2);
    });
}

TEST(Edit, FieldWithoutAutoScrollTakesNoMoreThanItsVisibleWidth)
{
    WithDialog(ListDialog, [](TDialog& d, QWidget*) {
        auto* narrow = Item<QLineEdit>(d, 102);
        auto* scrolling = Item<QLineEdit>(d, 105);
        // Forty digits are far more than the 35 units of either field can show, so the two fields
        // must behave differently.
        const QString typed(40, QLatin1Char('8'));
        TypeText(narrow, typed);
        TypeText(scrolling, typed);
        // A value of three digits has to fit with room left over, or the field would be no use for
        // samples.
        EXPECT_GT(narrow->text().size(), 3);
        EXPECT_LT(narrow->text().size(), typed.size());
        EXPECT_LE(narrow->fontMetrics().horizontalAdvance(narrow->text()), narrow->contentsRect().width());
        EXPECT_EQ(scrolling->text(), typed);

        const QString full = narrow->text();
        TypeText(narrow, "8");
        // A full field refuses the next character and keeps its text, instead of pushing out an
        // older one.
        EXPECT_EQ(narrow->text(), full);
        SendKey(narrow, Qt::Key_Backspace);
        // Being full must not block deleting.
        EXPECT_EQ(narrow->text().size(), full.size() - 1);
    });
}

// ---- buttons ----

std::vector<LRESULT> Checks(TDialog& d)
{
    // Holds the states in the order of buttons 101 to 104, so C({0, 0, 1, 0}) means that 103 is
    // on.
    std::vector<LRESULT> checks;
    for (int id = 101; id <= 104; ++id)
        checks.push_back(d.SendDlgItemMessage(id, BM_GETCHECK));
    return checks;
}

TEST(RadioButton, OneGroupOnlyOneOnAfterAClick)
{
    using C = std::vector<LRESULT>;
    WithDialog(RadioDialog, [](TDialog& d, QWidget*) {
        auto click = [&](int id) {
            // Clicks with the mouse at the button's centre, because turning off the others is tied
            // to a click and not to BM_SETCHECK.
            QWidget* radio = Item(d, id);
            Click(radio, radio->rect().center());
        };
        EXPECT_EQ(Checks(d), C({0, 0, 0, 0}));
        d.SendDlgItemMessage(103, BM_SETCHECK, BF_CHECKED);
        EXPECT_EQ(Checks(d), C({0, 0, 1, 0}));
        click(101);
        EXPECT_EQ(Checks(d), C({1, 0, 0, 0}));
        click(101);  // clicking the checked one keeps it on
        EXPECT_EQ(Checks(d), C({1, 0, 0, 0}));
        // BM_SETCHECK changes only the button it names; a click then
        // turns off every other one.
        d.SendDlgItemMessage(104, BM_SETCHECK, BF_CHECKED);
        EXPECT_EQ(Checks(d), C({1, 0, 0, 1}));
        click(102);
        EXPECT_EQ(Checks(d), C({0, 1, 0, 0}));
        // A message can also leave the group with no button on, which a click cannot do.
        d.SendDlgItemMessage(102, BM_SETCHECK, BF_UNCHECKED);
        EXPECT_EQ(Checks(d), C({0, 0, 0, 0}));
    });
}

TEST(RadioButton, GroupBoxLiesBehindTheButtonsAndTakesNoClicks)
{
    WithDialog(RadioDialog, [](TDialog& d, QWidget* modal) {
        auto* box = Item<QGroupBox>(d, 105);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), "Type de signal");
        for (int id = 101; id <= 104; ++id) {
            QWidget* radio = Item(d, id);
            EXPECT_TRUE(box->geometry().contains(radio->geometry())) << id;
            // childAt gives the topmost child at a point, so a group box lying over the buttons
            // would be returned here instead.
            EXPECT_EQ(modal->childAt(radio->geometry().center()), radio) << id;
        }
        // Inside the frame but off the buttons, a click finds no control.
        const QPoint inside = box->geometry().bottomRight() - QPoint(4, 4);
        // The point is within the box, yet no child is reported there: the box lets the mouse
        // through.
        EXPECT_EQ(modal->childAt(inside), nullptr);
    });
}

TEST(Controls, DisabledDefaultButtonIgnoresClicksAndEnter)
{
    TDialog dialog(nullptr, ListDialog);
    std::vector<bool> previous;
    bool openWhileDisabled = false;
    const int result = RunDialog(dialog, [&](QWidget* modal) {
        HWND ok = dialog.GetDlgItem(1);
        // The focus is moved to the field before OK is disabled, so that Enter is then pressed
        // where a user would press it.
        SetFocus(dialog.GetDlgItem(102));
        previous.push_back(EnableWindow(ok, false));  // true: it was disabled before
        Item<QPushButton>(dialog, 1)->click();
        SendKey(Item(dialog, 102), Qt::Key_Return);
        openWhileDisabled = modal->isVisible();
        previous.push_back(EnableWindow(ok, true));
        // The same key that did nothing before now closes the dialog, so the earlier silence came
        // from the disabled button and not from a lost key.
        SendKey(Item(dialog, 102), Qt::Key_Return);
    });
    EXPECT_TRUE(openWhileDisabled);
    EXPECT_EQ(previous, std::vector<bool>({false, true}));
    EXPECT_EQ(result, IDOK);
}

TEST(Controls, IconAndStaticTexts)
{
    WithDialog(AboutDialog, [](TDialog&, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "A propos de Zandrel");
        // Direct children are returned in the order they were made, which lets the labels be told
        // apart by position: two texts, then the icon, which is a label as well.
        QList<QLabel*> labels = modal->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(labels.size(), 3);
        EXPECT_EQ(labels[0]->text(), "Zandrel V1.0");
        EXPECT_TRUE(labels[0]->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(labels[1]->text(), QString::fromUtf8("Générateur de fonction"));
        EXPECT_TRUE(labels[1]->alignment() & Qt::AlignLeft);

        const QImage icon = labels[2]->pixmap().toImage();
        ASSERT_EQ(icon.size(), QSize(32, 32));
        // The template gives the icon 18 by 20 units; the picture's 32 by 32 pixels win over that.
        EXPECT_EQ(labels[2]->size(), QSize(32, 32));  // the icon's own size
        // The corner lies outside the square and must have stayed transparent; the two points
        // below are on its red part and on the blue line.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_EQ(icon.pixelColor(16, 10), QColor(255, 0, 0));
        EXPECT_EQ(icon.pixelColor(16, 16), QColor(0, 0, 255));
    });
}

TEST(Controls, WindowTextOfLabelsAndButtons)
{
    WithDialog(ListDialog, [](TDialog& d, QWidget*) {
        d.SendDlgItemMessage(155, WM_SETTEXT, 0, Text("Page active = 3"));
        EXPECT_EQ(Item<QLabel>(d, 155)->text(), "Page active = 3");
        char text[32] = {};
        EXPECT_EQ(d.SendDlgItemMessage(155, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 15);
        EXPECT_STREQ(text, "Page active = 3");
        // The text of a button comes from its template and is read with the same message as that
        // of a label.
        EXPECT_EQ(d.SendDlgItemMessage(104, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 7);
        EXPECT_STREQ(text, "Accepte");
        // A missing control gives 0 like an empty text, so a caller cannot tell the two apart by
        // the result.
        EXPECT_EQ(d.SendDlgItemMessage(999, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 0);  // no such control
        EXPECT_EQ(d.SendDlgItemMessage(101, 0x7FFF), 0);           // unknown message
    });
}

}  // namespace
