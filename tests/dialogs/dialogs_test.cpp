/*
 * Plays a user at the view's three dialogs, the sample list editor, the signal type and the active
 * page, and checks what they leave behind. A test sets the globals (valeur, page_active, xorg and
 * others), then calls Run with one answer per dialog or message box, in the order they open; the
 * answers work the widgets while the command is still inside its modal call. Afterwards the test
 * reads the same globals, the script's record of what was seen, the beep log and the paints. A
 * second Run in the same test starts from the globals the first one left, unless the test resets
 * them.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "modal_helpers.h"
#include "program_fixture.h"

namespace {

// Compares with the mnemonic mark & taken out, so tests write the text as it is read. When nothing
// matches, the test fails and null comes back: Click copes with that, a direct ->isEnabled() does
// not.
QPushButton* Button(QWidget* dialog, const char* text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove('&') == QString::fromUtf8(text))
            return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// click() does nothing on a disabled button and does not move the focus. Where the focus matters,
// the tests use a simulated mouse click or the keyboard instead.
void Click(QWidget* dialog, const char* text)
{
    if (QPushButton* b = Button(dialog, text))
        b->click();
}

// Types a text key by key, as a user would; non-ASCII keys too.
void Type(QWidget* field, const char* utf8)
{
    field->setFocus();
    // Goes by QChar, not by byte, so "é" is one key press. The key code is 0 and the text alone
    // says what is typed.
    for (QChar c : QString::fromUtf8(utf8)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

void ClearField(QLineEdit* field)
{
    field->setFocus();
    // Selecting first lets a single Backspace empty the field whatever its length, through the
    // same key handling that typing meets.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
}

// A dialog just shown may not be active yet on a busy machine: its focus
// widget comes once the window system has said so.
QWidget* FocusWidget()
{
    // The wait ends after 1000 rounds, so null is still a possible result and callers have to
    // allow for it.
    for (int i = 0; i < 1000 && !QApplication::focusWidget(); ++i)
        ProcessEvents(10);
    return QApplication::focusWidget();
}

QString Line(int n, int v)
{
    // The expected list line, with both numbers padded to three digits: Line(5, 42) is "Ech (005)=
    // 042".
    return QString::asprintf("Ech (%03d)= %03d", n, v);
}

void CloseByTitleBar(QWidget* dialog)
{
    QCloseEvent close;
    QApplication::sendEvent(dialog, &close);
}

// Plain functions, since Run takes a function pointer and calls it with the view.
void CmEdit(TMyWindow& view) { view.CmEdit(); }
void CmSelectType(TMyWindow& view) { view.CmSelectType(); }
void CmSelectPage(TMyWindow& view) { view.CmSelectPage(); }

class DialogTest : public ProgramTest {
protected:
    // Runs a command whose dialogs the answers drive, each closing its own.
    void Run(void (*command)(TMyWindow&), std::vector<ModalAnswer> answers)
    {
        // The records are cleared after Shot, so painting it may set off is not counted as the
        // command's.
        Shot();
        view->Paints.clear();
        BeepLog().clear();
        // In place before the command starts, because the command returns only once its dialogs
        // are closed.
        script = std::make_unique<ModalScript>(std::move(answers));
        command(*view);
        // An answer left over means that a dialog the test expected never opened.
        EXPECT_EQ(script->Remaining(), 0u);
    }

    bool Repainted()
    {
        // UpdateWindow brings out a paint still pending. One paint of the whole client area is
        // required: none, two, or a partial one gives false. Run empties the record, so the result
        // speaks for the last command.
        UpdateWindow(*view);
        return view->Paints.size() == 1 && view->Paints[0] == view->GetClientRect();
    }

    // Kept after Run so that tests can read Seen(); the next Run replaces it.
    std::unique_ptr<ModalScript> script;
};

// ---- The sample list editor ----

TEST_F(DialogTest, ListShowsTheActivePage)
{
    page_active = 3;
    for (int n = 0; n < 256; ++n)
        valeur[3 * 256 + n] = static_cast<uint8_t>(255 - n);
    valeur[2 * 256 + 17] = 1;
    Run(CmEdit, {[](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Edition des échantillons"));
            auto* list = d->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 256);
            for (int n = 0; n < 256; ++n)
                EXPECT_EQ(list->item(n)->text(), Line(n, 255 - n)) << n;
            EXPECT_EQ(list->currentRow(), 0);
            bool label = false;
            for (QLabel* l : d->findChildren<QLabel*>())
                label |= l->text() == "Page active = 3";
            EXPECT_TRUE(label);
            EXPECT_TRUE(Button(d, "OK")->isEnabled());
            EXPECT_TRUE(Button(d, "Change")->isEnabled());
            EXPECT_FALSE(Button(d, "Accepte")->isEnabled());
            EXPECT_FALSE(Button(d, "Abandon")->isEnabled());
            EXPECT_EQ(d->findChild<QLineEdit*>()->text(), "");
            EXPECT_EQ(FocusWidget(), Button(d, "OK"));
            Click(d, "OK");
        }});
}

TEST_F(DialogTest, AcceptedValueReplacesItsLineOnTheActivePageOnly)
{
    page_active = 3;
    valeur[3 * 256 + 17] = 7;
    // A copy of the whole memory. The one expected change is made to it by hand further down, so
    // the final memcmp shows that no other byte on any page moved.
    uint8_t before[MEMORY_SIZE];
    std::memcpy(before, valeur, sizeof valeur);
    Run(CmEdit, {[](QWidget* d) {
            auto* list = d->findChild<QListWidget*>();
            auto* field = d->findChild<QLineEdit*>();
            list->setCurrentRow(17);
            Click(d, "Change");
            EXPECT_EQ(field->text(), "7");  // no leading zeros
            EXPECT_EQ(field->cursorPosition(), 1);
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_FALSE(Button(d, "OK")->isEnabled());
            EXPECT_FALSE(Button(d, "Change")->isEnabled());
            EXPECT_TRUE(Button(d, "Accepte")->isEnabled());
            EXPECT_TRUE(Button(d, "Abandon")->isEnabled());
            list->setCurrentRow(40);  // the selection moving changes nothing
            ClearField(field);
            Type(field, "200");
            Click(d, "Accepte");
            EXPECT_EQ(list->count(), 256);
            EXPECT_EQ(list->item(17)->text(), Line(17, 200));
            EXPECT_EQ(list->currentRow(), 17);
            EXPECT_EQ(field->text(), "");
            EXPECT_TRUE(Button(d, "OK")->isEnabled());
            EXPECT_FALSE(Button(d, "Accepte")->isEnabled());
            Click(d, "OK");
        }});
    before[3 * 256 + 17] = 200;
    EXPECT_EQ(std::memcmp(valeur, before, sizeof valeur), 0);
    EXPECT_EQ(IsDirty, 1);
    EXPECT_TRUE(Repainted());
}

TEST_F(DialogTest, InputIsCheckedCharacterByCharacter)
{
    struct Case { const char* typed; int stored; };  // -1: rejected
    // An empty field counts as 0 and 255 is the highest value taken; a sign, a space or a letter
    // spoils the entry. "00012" stores 1, which is what its first four characters make.
    const Case cases[] = {
        {"", 0}, {"255", 255}, {"0", 0}, {"256", -1}, {"1000", -1}, {"9999", -1},
        {"00012", 1}, {" 12", -1}, {"-1", -1}, {"+1", -1}, {"a", -1}, {"12a", -1}, {"é", -1}, {"12é", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Put back for each case, as an accepted one changes both the sample and the flag.
        valeur[5] = 42;
        IsDirty = 0;
        std::vector<ModalAnswer> answers = {[&](QWidget* d) {
            auto* list = d->findChild<QListWidget*>();
            auto* field = d->findChild<QLineEdit*>();
            list->setCurrentRow(5);
            Click(d, "Change");
            ClearField(field);
            Type(field, c.typed);
            Click(d, "Accepte");
            // A refusal leaves the edit open with 42 back in the field. OK is disabled during an
            // edit, so Abandon has to end it before the dialog can be closed with OK.
            if (c.stored < 0) {
                EXPECT_EQ(field->text(), "42");  // the stored value is back
                EXPECT_TRUE(Button(d, "Accepte")->isEnabled());
                EXPECT_EQ(list->item(5)->text(), Line(5, 42));
                Click(d, "Abandon");
            } else {
                EXPECT_EQ(list->item(5)->text(), Line(5, c.stored));
            }
            Click(d, "OK");
        }};
        // A refusal opens a message box while the dialog's own answer is still running, so the box
        // takes the second answer.
        if (c.stored < 0)
            answers.push_back(Press("OK"));
        Run(CmEdit, answers);
        if (c.stored < 0) {
            ASSERT_EQ(script->Seen().size(), 2u);
            EXPECT_EQ(script->Seen()[1].text, "La valeur n'est pas correcte");
            EXPECT_EQ(script->Seen()[1].title, "Erreur de saisie");
            EXPECT_EQ(script->Seen()[1].icon, QMessageBox::NoIcon);
            EXPECT_EQ(BeepLog(), std::vector<UINT>{0x30});
            EXPECT_EQ(valeur[5], 42);
            EXPECT_EQ(IsDirty, 0);
        } else {
            EXPECT_EQ(valeur[5], c.stored);
            EXPECT_EQ(IsDirty, 1);
            EXPECT_TRUE(BeepLog().empty());
        }
    }
}

TEST_F(DialogTest, AbandonStoresNothingAndUnchangedAcceptStillMarksChanged)
{
    valeur[8] = 9;
    Run(CmEdit, {[](QWidget* d) {
            auto* list = d->findChild<QListWidget*>();
            auto* field = d->findChild<QLineEdit*>();
            list->setCurrentRow(8);
            Click(d, "Change");
            ClearField(field);
            Type(field, "100");
            Click(d, "Abandon");
            EXPECT_EQ(field->text(), "");
            EXPECT_TRUE(Button(d, "Change")->isEnabled());
            EXPECT_FALSE(Button(d, "Abandon")->isEnabled());
            Click(d, "OK");
        }});
    EXPECT_EQ(valeur[8], 9);
    EXPECT_EQ(IsDirty, 0);

    // Starts with IsDirty still 0, as just checked, so the 1 below comes from accepting an
    // unchanged 9.
    Run(CmEdit, {[](QWidget* d) {
            d->findChild<QListWidget*>()->setCurrentRow(8);
            Click(d, "Change");
            Click(d, "Accepte");
            Click(d, "OK");
        }});
    EXPECT_EQ(valeur[8], 9);
    EXPECT_EQ(IsDirty, 1);
}

TEST_F(DialogTest, EscapeIsChangeAndRestartsOnTheSelectedLine)
{
    valeur[5] = 55;
    valeur[9] = 99;
    Run(CmEdit, {[](QWidget* d) {
            auto* list = d->findChild<QListWidget*>();
            auto* field = d->findChild<QLineEdit*>();
            list->setCurrentRow(5);
            QTest::keyClick(d, Qt::Key_Escape);  // command 2: an edit starts
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(field->text(), "55");
            list->setCurrentRow(9);
            QTest::keyClick(field, Qt::Key_Escape);
            EXPECT_EQ(field->text(), "99");
            ClearField(field);
            Type(field, "3");
            Click(d, "Accepte");
            Click(d, "OK");
        }});
    EXPECT_EQ(valeur[5], 55);
    EXPECT_EQ(valeur[9], 3);
}

TEST_F(DialogTest, OkAndTheTitleBarCloseRepaintTheView)
{
    Run(CmEdit, {Press("OK")});
    EXPECT_TRUE(Repainted());
    EXPECT_EQ(IsDirty, 0);

    // Closing by the title bar after Accepte is no cancel: the 17 stays stored and the view is
    // repainted as for OK.
    Run(CmEdit, {[](QWidget* d) {
            d->findChild<QListWidget*>()->setCurrentRow(2);
            Click(d, "Change");
            auto* field = d->findChild<QLineEdit*>();
            ClearField(field);
            Type(field, "17");
            Click(d, "Accepte");
            CloseByTitleBar(d);
        }});
    EXPECT_EQ(valeur[2], 17);
    EXPECT_TRUE(Repainted());
}

// ---- The signal type dialog ----

QRadioButton* Radio(QWidget* d, const char* text)
{
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
        if (r->text() == QString::fromUtf8(text))
            return r;
    ADD_FAILURE() << "no option " << text;
    return nullptr;
}

TEST_F(DialogTest, SignalTypeOptions)
{
    struct Case { const char* option; int type, first; };
    // The first sample is 256 less the count: 64 gives 192, 32 gives 224, 16 gives 240, 256 gives
    // 0. The full page comes last, so that leaving a shorter type is tried too.
    const Case cases[] = {
        {"64 échantillons", 1, 192}, {"32 échantillons", 2, 224},
        {"16 échantillons", 3, 240}, {"256 échantillons", 0, 0},
    };
    std::memset(valeur, 33, sizeof valeur);
    int current = 0;
    const char* currentText = "256 échantillons";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // None of the origins expected below, so a dialog that left xorg alone would be noticed.
        xorg = 17;
        Run(CmSelectType, {[&](QWidget* d) {
                EXPECT_EQ(d->windowTitle(), "Type de signal");
                EXPECT_TRUE(Radio(d, currentText)->isChecked());
                int checked = 0;
                for (QRadioButton* r : d->findChildren<QRadioButton*>())
                    checked += r->isChecked();
                EXPECT_EQ(checked, 1);
                Radio(d, c.option)->click();
                // The option checked at the start must be off once another is picked; the second
                // half excuses a case that picks the same one again.
                EXPECT_FALSE(Radio(d, currentText)->isChecked() && current != c.type);
                Click(d, "OK");
            }});
        EXPECT_EQ(signal_type, c.type);
        EXPECT_EQ(xfirst, c.first);
        EXPECT_EQ(xorg, c.first);
        EXPECT_TRUE(Repainted());
        current = c.type;
        currentText = c.option;
    }
    for (int i = 0; i < MEMORY_SIZE; ++i)
        ASSERT_EQ(valeur[i], 33);
    EXPECT_EQ(IsDirty, 0);
}

TEST_F(DialogTest, SignalTypeOkWithTheSameTypeResetsTheOriginAndCancelChangesNothing)
{
    signal_type = 1;
    xfirst = 192;
    xorg = 5;
    // OK with nothing touched still moves the origin, from 5 to the type's first sample, 192.
    Run(CmSelectType, {Press("OK")});
    EXPECT_EQ(xorg, 192);

    xorg = 7;
    Run(CmSelectType, {[](QWidget* d) {
            Radio(d, "16 échantillons")->click();
            Click(d, "Cancel");
        }});
    EXPECT_EQ(signal_type, 1);
    EXPECT_EQ(xfirst, 192);
    EXPECT_EQ(xorg, 7);
    // Lets a pending paint through first; without it an empty record would prove nothing.
    UpdateWindow(*view);
    EXPECT_TRUE(view->Paints.empty());
}

// ---- The active page dialog ----

TEST_F(DialogTest, PageDialogChoosesTheActivePage)
{
    page_active = 2;
    xorg = 50;
    signal_type = 3;
    xfirst = 240;
    Run(CmSelectPage, {[](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "Selection de la page active");
            auto* list = d->findChild<QListWidget*>();
            ASSERT_EQ(list->count(), 8);
            for (int p = 0; p < 8; ++p)
                EXPECT_EQ(list->item(p)->text(), QString("Page %1").arg(p));
            EXPECT_EQ(list->currentRow(), 2);
            list->setCurrentRow(5);
            Click(d, "OK");
        }});
    EXPECT_EQ(page_active, 5);
    // Changing page goes back to sample 0, not to xfirst, which is 240 here.
    EXPECT_EQ(xorg, 0);
    EXPECT_EQ(signal_type, 3);
    EXPECT_EQ(IsDirty, 0);
    EXPECT_TRUE(Repainted());
}

TEST_F(DialogTest, PageClearTouchesTheChosenPageOnly)
{
    page_active = 2;
    std::memset(valeur, 6, sizeof valeur);
    Run(CmSelectPage, {[](QWidget* d) {
                                       d->findChild<QListWidget*>()->setCurrentRow(5);
                                       Click(d, "Remise à Zéro");
                                       // The confirmation box has come and gone inside the click
                                       // above, answered by the second entry; the page dialog must
                                       // have stayed open beneath it.
                                       EXPECT_TRUE(d->isVisible());
                                       Click(d, "Cancel");
                                   },
                                   Press("OK")});
    ASSERT_EQ(script->Seen().size(), 2u);
    EXPECT_EQ(script->Seen()[1].text, "Voulez vous vraiment effacer la page 5");
    EXPECT_EQ(script->Seen()[1].title, "Confirmation");
    EXPECT_EQ(BeepLog(), std::vector<UINT>{0x30});
    // Page 5 is indices 1280 to 1535.
    for (int i = 0; i < MEMORY_SIZE; ++i)
        ASSERT_EQ(valeur[i], i / 256 == 5 ? 0 : 6) << i;
    EXPECT_EQ(IsDirty, 1);
    EXPECT_EQ(page_active, 2);  // Cancel kept the page, but not the clear
    // The view shows page 2, which the clear of page 5 does not touch, so no repaint is expected.
    UpdateWindow(*view);
    EXPECT_TRUE(view->Paints.empty());
}

TEST_F(DialogTest, PageClearCancelledClearsNothing)
{
    std::memset(valeur, 6, sizeof valeur);
    Run(CmSelectPage, {[](QWidget* d) {
                                       d->findChild<QListWidget*>()->setCurrentRow(7);
                                       Click(d, "Remise à Zéro");
                                       // Refusing the confirmation returns to the dialog, and OK
                                       // then still picks page 7.
                                       Click(d, "OK");
                                   },
                                   Press("Annuler")});
    EXPECT_EQ(script->Seen()[1].text, "Voulez vous vraiment effacer la page 7");
    for (int i = 0; i < MEMORY_SIZE; ++i)
        ASSERT_EQ(valeur[i], 6);
    EXPECT_EQ(IsDirty, 0);
    EXPECT_EQ(page_active, 7);
}

// ---- The keyboard, as the dialog manager drives it ----

// What has the focus: a button's or an option's text, "list" or "field".
QString Focused()
{
    QWidget* w = FocusWidget();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (qobject_cast<QListWidget*>(w))
        return "list";
    if (qobject_cast<QLineEdit*>(w))
        return "field";
    // A class name, so that a failed comparison says which unexpected widget had the focus.
    return w ? w->metaObject()->className() : "nothing";
}

void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Looked up anew for each key, since the key before may have moved the focus. The assertion
    // ends this helper alone; its caller goes on.
    QWidget* target = FocusWidget();
    ASSERT_NE(target, nullptr) << "no focus";
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

// A key where the window system sends it: to the focused control, or to
// the dialog when none has the focus.
void KeyIn(QWidget* dialog, int key)
{
    // Asked directly, not through FocusWidget, because no focus is an expected state here and the
    // wait would run to its limit.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : dialog, static_cast<Qt::Key>(key));
}

struct KeyStep {
    int key;
    const char* focus;  // what has the focus afterwards
};

void Walk(const std::vector<KeyStep>& steps)
{
    // Stops at the first wrong step, as the later ones start from where it should have led.
    for (const KeyStep& step : steps) {
        Key(step.key);
        ASSERT_EQ(Focused(), QString::fromUtf8(step.focus)) << "after key " << std::hex << step.key;
    }
}

TEST_F(DialogTest, TabVisitsTheEnabledTabStopsInTemplateOrder)
{
    Run(CmEdit, {[](QWidget* d) {
            ASSERT_EQ(Focused(), "OK");
            // The list is no stop, and Accepte and Abandon are passed over while disabled, so the
            // ring has three stops; Backtab runs it the other way.
            Walk({{Qt::Key_Tab, "Change"}, {Qt::Key_Tab, "field"}, {Qt::Key_Tab, "OK"},
                  {Qt::Key_Backtab, "field"}, {Qt::Key_Backtab, "Change"}});
            Key(Qt::Key_Escape);  // Change: editing, only the field and its two buttons
            ASSERT_EQ(Focused(), "field");
            Walk({{Qt::Key_Tab, "Abandon"}, {Qt::Key_Tab, "Accepte"}, {Qt::Key_Tab, "field"},
                  {Qt::Key_Backtab, "Accepte"}});
            Click(d, "Abandon");
            Click(d, "OK");
        }});
    Run(CmSelectPage, {[](QWidget* d) {
            Walk({{Qt::Key_Tab, "Cancel"}, {Qt::Key_Tab, "Remise à Zéro"}, {Qt::Key_Tab, "OK"},
                  {Qt::Key_Backtab, "Remise à Zéro"}});
            Click(d, "Cancel");
        }});
}

// Accepte and Abandon disable themselves; the focus goes to no other
// control (Qt would move it into the field): a digit typed next goes
// nowhere, Tab goes on to OK and Enter is OK, the default button.
TEST_F(DialogTest, TheFocusGoesNowhereOnceAccepteOrAbandonIsDisabled)
{
    struct Case {
        const char* button;
        bool byMouse;  // else Tab to it and Space
        int stored;
    };
    // Accepte must leave the typed 7, Abandon the 42 that was there.
    const Case cases[] = {{"Accepte", true, 7}, {"Accepte", false, 7}, {"Abandon", true, 42}, {"Abandon", false, 42}};
    for (const Case& c : cases) {
        for (int next : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(c.button) + (c.byMouse ? " by mouse" : " by keyboard") +
                         (next == Qt::Key_Tab ? ", then Tab" : ", then Enter"));
            valeur[5] = 42;
            Run(CmEdit, {[&](QWidget* d) {
                    auto* field = d->findChild<QLineEdit*>();
                    d->findChild<QListWidget*>()->setCurrentRow(5);
                    Key(Qt::Key_Escape);  // Change
                    ASSERT_EQ(Focused(), "field");
                    Key(Qt::Key_Backspace);
                    Key(Qt::Key_Backspace);
                    Key(Qt::Key_7);
                    QPushButton* pressed = Button(d, c.button);
                    if (c.byMouse) {
                        QTest::mouseClick(pressed, Qt::LeftButton);
                    } else {
                        // The ring has three stops during an edit; the bound ends the loop if Tab
                        // never gets to the button.
                        for (int i = 0; i < 5 && FocusWidget() != pressed; ++i)
                            Key(Qt::Key_Tab);
                        ASSERT_EQ(FocusWidget(), pressed);
                        Key(Qt::Key_Space);
                    }
                    ASSERT_FALSE(pressed->isEnabled());
                    EXPECT_EQ(QApplication::focusWidget(), nullptr);
                    KeyIn(d, Qt::Key_5);
                    EXPECT_EQ(field->text(), "");
                    EXPECT_NE(QApplication::focusWidget(), field);
                    // Enter must close the dialog from both states: after Tab with OK focused, and
                    // without Tab while nothing has the focus.
                    if (next == Qt::Key_Tab) {
                        KeyIn(d, Qt::Key_Tab);
                        ASSERT_EQ(Focused(), "OK");
                    }
                    KeyIn(d, Qt::Key_Return);
                    EXPECT_FALSE(d->isVisible());
                }});
            EXPECT_EQ(valeur[5], c.stored);
        }
    }
}

// No control of the signal type dialog starts a group: the arrows go round
// all of it, the group box aside, and check each option they reach.
TEST_F(DialogTest, ArrowsGoRoundTheGroupAndCheckTheOptionsTheyReach)
{
    Run(CmSelectType, {[](QWidget* d) {
            struct Step { int key; const char* focus; const char* checked; };
            // The ring is OK, Cancel, 256, 64, 32, 16 and back to OK. Down and Right go forward,
            // Up and Left go back; reaching OK or Cancel leaves the checked option as it was.
            const Step steps[] = {
                {Qt::Key_Down, "Cancel", "256 échantillons"},
                {Qt::Key_Down, "256 échantillons", "256 échantillons"},
                {Qt::Key_Down, "64 échantillons", "64 échantillons"},
                {Qt::Key_Right, "32 échantillons", "32 échantillons"},
                {Qt::Key_Down, "16 échantillons", "16 échantillons"},
                {Qt::Key_Down, "OK", "16 échantillons"},
                {Qt::Key_Up, "16 échantillons", "16 échantillons"},
                {Qt::Key_Left, "32 échantillons", "32 échantillons"},
                {Qt::Key_Down, "16 échantillons", "16 échantillons"},
            };
            for (const Step& step : steps) {
                Key(step.key);
                ASSERT_EQ(Focused(), QString::fromUtf8(step.focus));
                for (QRadioButton* r : d->findChildren<QRadioButton*>())
                    ASSERT_EQ(r->isChecked(), r->text() == QString::fromUtf8(step.checked)) << step.focus;
            }
            Key(Qt::Key_Return);  // the default button, OK
        }});
    EXPECT_EQ(signal_type, 3);
    EXPECT_EQ(xorg, 240);
}

// The list is no tab stop: the arrows reach it, then it keeps them.
TEST_F(DialogTest, TheKeyboardAloneEditsAnySample)
{
    page_active = 3;
    valeur[3 * 256 + 250] = 12;
    Run(CmEdit, {[](QWidget* d) {
            auto* list = d->findChild<QListWidget*>();
            Walk({{Qt::Key_Down, "Change"}, {Qt::Key_Down, "list"}});
            struct Step { int key; int row; };
            // The first Down lands on row 1, so entering the list left row 0 current. Up at row 0
            // stays there: the list does not wrap.
            const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_End, 255}, {Qt::Key_Up, 254},
                                  {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_End, 255}};
            for (const Step& step : steps) {
                Key(step.key);
                ASSERT_EQ(Focused(), "list");
                ASSERT_EQ(list->selectedItems().size(), 1);
                ASSERT_EQ(list->currentRow(), step.row) << "key " << std::hex << step.key;
            }
            Key(Qt::Key_PageUp);
            // How far a page goes depends on the list's height, so the test asks for the direction
            // and not for an exact row.
            EXPECT_LT(list->currentRow(), 250);
            const int paged = list->currentRow();
            Key(Qt::Key_PageDown);
            EXPECT_GT(list->currentRow(), paged);
            Key(Qt::Key_End);
            // Five up from 255 is row 250, the sample set to 12 above.
            for (int i = 0; i < 5; ++i)
                Key(Qt::Key_Up);
            Key(Qt::Key_Backtab);  // back to Change, the tab stop before the list
            ASSERT_EQ(Focused(), "Change");
            Key(Qt::Key_Return);  // the focused button
            ASSERT_EQ(Focused(), "field");
            EXPECT_EQ(d->findChild<QLineEdit*>()->text(), "12");
            Key(Qt::Key_Backspace);
            Key(Qt::Key_Backspace);
            Type(FocusWidget(), "77");
            Walk({{Qt::Key_Tab, "Abandon"}, {Qt::Key_Tab, "Accepte"}});
            Key(Qt::Key_Return);
            ASSERT_TRUE(d->isVisible());
            EXPECT_EQ(list->item(250)->text(), Line(250, 77));
            KeyIn(d, Qt::Key_Return);  // OK, the default button, closes
        }});
    EXPECT_EQ(valeur[3 * 256 + 250], 77);
    EXPECT_TRUE(Repainted());

    Run(CmSelectPage, {[](QWidget*) {
            Walk({{Qt::Key_Down, "Cancel"}, {Qt::Key_Down, "list"}});
            for (int i = 0; i < 3; ++i)
                Key(Qt::Key_Down);  // from the active page, 3
            Key(Qt::Key_Return);    // the list does not take Enter: OK
        }});
    EXPECT_EQ(page_active, 6);
}

// Alt with a letter is a menu or button key, never text: the field keeps
// the value whatever Alt key the user tries, as X sends them with a text.
TEST_F(DialogTest, AltWithALetterTypesNothingInTheField)
{
    valeur[0] = 12;
    Run(CmEdit, {[](QWidget* d) {
            Click(d, "Change");
            auto* field = d->findChild<QLineEdit*>();
            for (const char* letter : {"p", "E", "f"}) {
                // The key code is the same for all three; the text it carries is what varies and
                // must not reach the field.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::AltModifier, QString::fromUtf8(letter));
                QApplication::sendEvent(field, &press);
            }
            EXPECT_EQ(field->text(), "12");
            // A plain digit still goes in, after the 12, so the field was not just deaf to keys.
            Type(field, "3");
            EXPECT_EQ(field->text(), "123");
            Click(d, "Abandon");
            Click(d, "OK");
        }});
}

// A single-selection list box keeps its line whatever the user does; the
// line it shows selected is the one Change and Remise à Zéro act on.
TEST_F(DialogTest, TheListNeverLosesItsSelection)
{
    // A sample equal to its line number lets the field tell which line Change took.
    for (int n = 0; n < 256; ++n)
        valeur[n] = static_cast<uint8_t>(n);
    auto keepSelected = [](QListWidget* list, int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // Ctrl with a click, and Ctrl with Space below, can deselect the line in a plain Qt list.
        // The click goes to the viewport because visualItemRect gives its coordinates there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        ASSERT_EQ(list->selectedItems().size(), 1);
        ASSERT_EQ(list->row(list->selectedItems().first()), row);
        list->setFocus();
        Key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_EQ(list->selectedItems().size(), 1);
        ASSERT_EQ(list->row(list->selectedItems().first()), row);
    };
    Run(CmEdit, {[&](QWidget* d) {
            auto* list = d->findChild<QListWidget*>();
            list->setCurrentRow(7);
            keepSelected(list, 7);
            Key(Qt::Key_Down, Qt::ControlModifier);  // the selection follows
            ASSERT_EQ(list->selectedItems().size(), 1);
            EXPECT_EQ(list->row(list->selectedItems().first()), 8);
            Click(d, "Change");
            EXPECT_EQ(d->findChild<QLineEdit*>()->text(), "8");
            Click(d, "Abandon");
            Click(d, "OK");
        }});
    // The dialog opens on page 2, so page 5 in the question shows that the clear follows the
    // selected line.
    page_active = 2;
    Run(CmSelectPage, {[&](QWidget* d) {
                           auto* list = d->findChild<QListWidget*>();
                           list->setCurrentRow(5);
                           keepSelected(list, 5);
                           Click(d, "Remise à Zéro");
                           Click(d, "Cancel");
                       },
                       Press("Annuler")});
    ASSERT_EQ(script->Seen().size(), 2u);
    EXPECT_EQ(script->Seen()[1].text, "Voulez vous vraiment effacer la page 5");
}

} // namespace
