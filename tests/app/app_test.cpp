/*
 * Checks the main window as a user meets it: caption, icon and menu tree, menu items that end in
 * the view's handlers, and an About box that leaves the document alone. Menu items are found by
 * their text, ampersand included, and triggered, after which events are pumped so that the command
 * runs. A ModalScript must exist before a command that opens a dialog, because the command returns
 * only once that dialog is closed.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "app/app.h"
#include "modal_helpers.h"
#include "program_fixture.h"

namespace {

// Searches from the top-level Qt window, since the bar need not lie inside the frame's own widget.
// The result is null without a menu bar, so callers assert on it.
QMenuBar* MenuBar(TFrameWindow& frame)
{
    return OuterWidgetOf(frame)->window()->findChild<QMenuBar*>();
}

// Looks at the bar's own entries and one level of popup below them. A miss records a failure
// naming the text and returns null.
QAction* Action(QMenuBar* bar, const char* text)
{
    for (QAction* top : bar->actions()) {
        if (top->text() == QString::fromUtf8(text))
            return top;
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->text() == QString::fromUtf8(text))
                    return item;
    }
    ADD_FAILURE() << "no menu item " << text;
    return nullptr;
}

TEST(Shell, MainWindowCaptionMenuAndIcon)
{
    // The editing state is global and outlives a test, so it is reset before IsNewFile is checked
    // on a new application.
    ResetEditingState();
    TZandrel app;
    app.InitMainWindow();
    TFrameWindow* frame = app.GetMainWindow();
    ASSERT_NE(frame, nullptr);
    frame->Create();
    EXPECT_EQ(CaptionOf(*frame), "Générateur de fonction synthetisée");
    EXPECT_EQ(OuterWidgetOf(*frame)->window()->windowTitle(), QString::fromUtf8("Générateur de fonction synthetisée"));
    EXPECT_NE(dynamic_cast<TMyWindow*>(frame->GetClientWindow()), nullptr);
    EXPECT_EQ(IsNewFile, 1);
    EXPECT_FALSE(OuterWidgetOf(*frame)->window()->windowIcon().isNull());

    QMenuBar* bar = MenuBar(*frame);
    ASSERT_NE(bar, nullptr);
    struct Top { const char* text; std::vector<const char*> items; };
    const std::vector<Top> expected = {
        {"&Fichier", {"&Nouveau", "&Ouvrir...", "&Enregistrer", "Enregistrer &sous...", "", "&Fin"}},
        {"&Edit", {}},
        {"&Options", {"&Nb d'échantillons", "&Page active"}},
        {"A &Propos", {}},
    };
    const QList<QAction*> tops = bar->actions();
    // Sizes are asserted, not just expected, because the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(tops.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(tops[i]->text(), QString::fromUtf8(expected[i].text));
        if (expected[i].items.empty()) {
            EXPECT_EQ(tops[i]->menu(), nullptr);  // a command on the bar, no popup
            continue;
        }
        ASSERT_NE(tops[i]->menu(), nullptr);
        const QList<QAction*> items = tops[i]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[i].items.size()));
        for (qsizetype j = 0; j < items.size(); ++j) {
            // An expected text without characters marks a separator, of which no text is compared.
            if (*expected[i].items[static_cast<size_t>(j)] == 0)
                EXPECT_TRUE(items[j]->isSeparator());
            else
                EXPECT_EQ(items[j]->text(), QString::fromUtf8(expected[i].items[static_cast<size_t>(j)]));
        }
    }
}

class ShellTest : public ProgramTest {};

// Each menu item reaches the view's handler for its command.
TEST_F(ShellTest, MenuCommandsReachTheirHandlers)
{
    QMenuBar* bar = MenuBar(*frame);
    ASSERT_NE(bar, nullptr);
    struct Case { const char* item; const char* title; };
    // A null title marks the file commands: there it is enough that what opened is not a message
    // box. Save is among them because an unnamed document sends CmFileSave through the dialog.
    const Case cases[] = {
        {"&Edit", "Edition des échantillons"},
        {"&Nb d'échantillons", "Type de signal"},
        {"&Page active", "Selection de la page active"},
        {"A &Propos", "A propos de Zandrel"},
        {"&Ouvrir...", nullptr},
        {"Enregistrer &sous...", nullptr},
        {"&Enregistrer", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // One answer serves all the cases: it presses OK where there is such a button and cancels
        // otherwise, so no file is chosen.
        ModalScript script({[](QWidget* modal) {
            if (!ClickButton(modal, "OK"))
                CancelDialog()(modal);
        }});
        Action(bar, c.item)->trigger();
        ProcessEvents();  // the command runs once the menu has closed
        ASSERT_EQ(script.Seen().size(), 1u);
        if (c.title)
            EXPECT_EQ(script.Seen()[0].title, c.title);
        else
            EXPECT_NE(script.Seen()[0].kind, "box");
    }

    // Writing the sample directly leaves IsDirty at 0, so CmNew clears the memory without a save
    // prompt that no script would answer.
    valeur[4] = 9;
    Action(bar, "&Nouveau")->trigger();
    ProcessEvents();
    EXPECT_EQ(valeur[4], 0);
}

TEST_F(ShellTest, AboutBoxOpensFreshAndChangesNothing)
{
    // Values unlike those of a new document, so that a reset by the About box would show.
    valeur[10] = 44;
    IsDirty = 1;
    frame->SetCaption("Générateur de fonction synthetisée [x.bin]");
    // The second round shows that the box can be opened again after OK, and covers the other way
    // to close it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ModalScript script({[round](QWidget* d) {
            QStringList texts;
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            EXPECT_TRUE(texts.contains("Zandrel V1.0"));
            EXPECT_TRUE(texts.contains(QString::fromUtf8("Générateur de fonction")));
            EXPECT_TRUE(texts.contains(QString::fromUtf8("synthétisée par une EPROM")));
            bool icon = false;
            for (QLabel* l : d->findChildren<QLabel*>())
                icon |= !l->pixmap().isNull();
            EXPECT_TRUE(icon);
            if (round == 0)
                ClickButton(d, "OK");
            else
                d->close();  // the title bar's close
        }});
        view->CmAbout();
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].title, "A propos de Zandrel");
    }
    EXPECT_EQ(valeur[10], 44);
    EXPECT_EQ(IsDirty, 1);
    EXPECT_EQ(CaptionOf(*frame), "Générateur de fonction synthetisée [x.bin]");
}

// The response table has no entry for the right button, so these messages must not reach
// EvLButtonDown, which would write a sample and set IsDirty.
TEST_F(ShellTest, UnhandledMessagesChangeNothing)
{
    valeur[0] = 12;
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 100));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 100));
    EXPECT_EQ(valeur[0], 12);
    EXPECT_EQ(IsDirty, 0);
}

} // namespace
