// The main frame: caption, menu and icon from the resources, commands to
// the client, closing through CanClose, and the application's run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <vector>

#include "platform/frame.h"
#include "platform/testing.h"

namespace {

// Wraps a frame around a client window that records what reaches it, drives the pair through real
// Qt actions, key clicks and close calls, and reads the record back. The client's response table
// turns command numbers into entries of Commands, while Allow and CanCloseCalls let a test refuse
// a close and count the questions asked. Tests that use the menu assign it before they show the
// frame. The application test builds the same pair in InitMainWindow() and works from inside the
// running event loop.
const char* const Caption = "Générateur de fonction synthetisée";

class TClientWin : public TWindow {
public:
    TClientWin() : TWindow(nullptr) {}
    ~TClientWin() override
    {
        if (Destroyed)
            *Destroyed = true;
    }

    std::vector<UINT> Commands;
    bool Allow = true;
    int CanCloseCalls = 0;
    int SetupCount = 0;
    TRect SetupClient;
    // Points at a flag kept outside the client, so that a test can still read it once the client
    // is deleted. Null means nobody is watching.
    bool* Destroyed = nullptr;

    bool CanClose() override
    {
        ++CanCloseCalls;
        return Allow;
    }
    void SetupWindow() override
    {
        ++SetupCount;
        // Read before the scroll bar is shown, so that the recorded size is the one the window had
        // on entering its setup.
        SetupClient = GetClientRect();
        ShowScrollBar(SB_HORZ);
    }

    void CmNew() { Commands.push_back(102); }
    void CmEdit() { Commands.push_back(1); }
    void CmDetail() { Commands.push_back(201); }
    // Sends WM_CLOSE to the client itself, not to the frame; the tests expect the frame to be what
    // closes.
    void CmExit() { SendMessage(WM_CLOSE); }

    DECLARE_RESPONSE_TABLE(TClientWin);
};

// A 0 in the first field marks a command, whose identifier is the second field. The all-zero entry
// ends the table.
DEFINE_RESPONSE_TABLE1(TClientWin, TWindow)
    {0, 102, v_Dispatch, &TClientWin::CmNew},
    {0, 1, v_Dispatch, &TClientWin::CmEdit},
    {0, 201, v_Dispatch, &TClientWin::CmDetail},
    {0, 24338, v_Dispatch, &TClientWin::CmExit},
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

class Frame : public ::testing::Test {
protected:
    Frame() : Client(new TClientWin), F(nullptr, Caption, Client) {}

    // The cast is unchecked and relies on the frame's outer widget being a QMainWindow. That
    // widget exists before Create(), as the caption test reads its title without calling Show().
    QMainWindow* Main() const { return static_cast<QMainWindow*>(OuterWidgetOf(F)); }

    void Show()
    {
        F.Create();
        Main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main()));
        ProcessEvents();
    }

    // Compares the whole label, ampersand included: "&Edit" is found, "Edit" is not. Gives null
    // when no action on the bar matches.
    QAction* BarAction(const char* text) const
    {
        for (QAction* a : Main()->menuBar()->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return nullptr;
    }

    // Must stay declared before F: members are initialised in this order, and F's constructor is
    // handed the pointer.
    TClientWin* Client;
    TFrameWindow F;
};

std::vector<QString> Texts(const QList<QAction*>& actions)
{
    std::vector<QString> texts;
    for (const QAction* a : actions)
        texts.push_back(a->isSeparator() ? QString("--") : a->text());
    return texts;
}

TEST_F(Frame, TheCaptionIsUtf8)
{
    EXPECT_EQ(Main()->windowTitle(), QString::fromUtf8(Caption));
    EXPECT_EQ(CaptionOf(F), Caption);
    F.SetCaption("Générateur - SINE.BIN");
    EXPECT_EQ(Main()->windowTitle(), QString::fromUtf8("Générateur - SINE.BIN"));
    EXPECT_EQ(CaptionOf(F), "Générateur - SINE.BIN");
}

TEST_F(Frame, TheMenuIsBuiltFromTheResource)
{
    EXPECT_FALSE(F.AssignMenu(999));
    ASSERT_TRUE(F.AssignMenu(1));
    ASSERT_TRUE(F.AssignMenu(1));  // built afresh, not twice
    const QList<QAction*> bar = Main()->menuBar()->actions();
    EXPECT_EQ(Texts(bar), (std::vector<QString>{"&Fichier", "&Edit", "&Options", "A &Propos"}));
    ASSERT_EQ(bar.size(), 4);
    // A null menu means that the item is a command placed directly on the bar, with no popup to
    // open.
    EXPECT_EQ(bar[1]->menu(), nullptr);
    EXPECT_EQ(bar[3]->menu(), nullptr);
    ASSERT_NE(bar[0]->menu(), nullptr);
    ASSERT_NE(bar[2]->menu(), nullptr);
    EXPECT_EQ(Texts(bar[0]->menu()->actions()), (std::vector<QString>{"&Nouveau", "&Ouvrir...", "--", "&Fin"}));
    const QList<QAction*> options = bar[2]->menu()->actions();
    EXPECT_EQ(Texts(options), (std::vector<QString>{QString::fromUtf8("&Nb d'échantillons"), "&Plus"}));
    ASSERT_NE(options[1]->menu(), nullptr);
    EXPECT_EQ(Texts(options[1]->menu()->actions()), (std::vector<QString>{QString::fromUtf8("&Détail")}));

    // The letter after the ampersand counts, not the first one: "A &Propos" answers to Alt+P.
    EXPECT_EQ(QKeySequence::mnemonic(bar[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
    EXPECT_EQ(QKeySequence::mnemonic(bar[1]->text()), QKeySequence(Qt::ALT | Qt::Key_E));
    EXPECT_EQ(QKeySequence::mnemonic(bar[3]->text()), QKeySequence(Qt::ALT | Qt::Key_P));
}

TEST_F(Frame, MenuItemsSendTheirCommandToTheClient)
{
    ASSERT_TRUE(F.AssignMenu(1));
    Show();
    BarAction("&Fichier")->menu()->actions()[0]->trigger();
    ProcessEvents();
    BarAction("&Edit")->trigger();
    ProcessEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The indices follow the resource's order: entry 1 of the options is "&Plus", whose submenu
    // has "&Détail" as entry 0, giving command 201.
    BarAction("&Options")->menu()->actions()[1]->menu()->actions()[0]->trigger();
    ProcessEvents();
    EXPECT_EQ(Client->Commands, (std::vector<UINT>{102, 1, 201}));
}

TEST_F(Frame, AltAndTheMnemonicRunACommandOnTheBar)
{
    ASSERT_TRUE(F.AssignMenu(1));
    Show();
    // Qt matches window shortcuts against the active window, so Alt+E would find nothing if the
    // frame were merely visible.
    Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    QTest::keyClick(Main(), Qt::Key_E, Qt::AltModifier);
    ProcessEvents();
    EXPECT_EQ(Client->Commands, (std::vector<UINT>{1}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Alt+F opens the popup, whose own mnemonic then chooses.
    QTest::keyClick(Main(), Qt::Key_F, Qt::AltModifier);
    ProcessEvents();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, BarAction("&Fichier")->menu());
    QTest::keyClick(popup, Qt::Key_N);
    ProcessEvents();
    // Whether the popup closes by itself is not tested; one still open is closed here so that it
    // does not outlast the test.
    if (QWidget* still = QApplication::activePopupWidget())
        still->close();
    EXPECT_EQ(Client->Commands, (std::vector<UINT>{1, 102}));
}

TEST_F(Frame, ATitleBarCloseAsksCanCloseOnceAndMayBeRefused)
{
    Show();
    Client->Allow = false;
    // close() returns false when the close event is refused. The count then goes from 1 to 2, so
    // one attempt asks exactly once.
    EXPECT_FALSE(Main()->close());
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_EQ(Client->CanCloseCalls, 1);

    Client->Allow = true;
    EXPECT_TRUE(Main()->close());
    EXPECT_FALSE(Main()->isVisible());
    EXPECT_EQ(Client->CanCloseCalls, 2);
}

TEST_F(Frame, WmCloseFromTheClientGoesThroughTheFrame)
{
    Show();
    Client->Allow = false;
    // Takes the long way: the frame passes 24338 to the client, whose CmExit() sends itself
    // WM_CLOSE. The second half sends WM_CLOSE to the client directly. Both must ask CanClose()
    // once and act on the frame.
    F.SendMessage(WM_COMMAND, 24338);
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_EQ(Client->CanCloseCalls, 1);

    Client->Allow = true;
    Client->SendMessage(WM_CLOSE);
    EXPECT_FALSE(Main()->isVisible());
    EXPECT_EQ(Client->CanCloseCalls, 2);
}

TEST_F(Frame, TheIconComesFromTheXpm)
{
    EXPECT_FALSE(F.SetIcon(nullptr, 5));
    ASSERT_TRUE(F.SetIcon(nullptr, 100));
    const QIcon icon = Main()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage img = icon.pixmap(32, 32).toImage();
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixelColor(16, 16), QColor(255, 0, 255));
    EXPECT_EQ(img.pixelColor(3, 2), QColor(0, 0, 0));
    // Only the alpha is compared, because the colour stored in a fully transparent pixel does not
    // show.
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
}

TEST_F(Frame, TheDefaultSizeLeavesRoomForTheViewAndSetupRunsOnce)
{
    ASSERT_TRUE(F.AssignMenu(1));
    Show();
    // Show() has already created the frame; this second call must not run SetupWindow() again.
    F.Create();
    EXPECT_EQ(Client->SetupCount, 1);
    // The client has its size already when it is set up.
    EXPECT_GE(Client->SetupClient.Width(), 660);
    EXPECT_GE(Client->SetupClient.Height(), 300);
    EXPECT_GE(Client->GetClientRect().Width(), 660);
    EXPECT_GE(Client->GetClientRect().Height(), 300);
    EXPECT_EQ(Main()->centralWidget(), OuterWidgetOf(*Client));
}

class TTestApp : public TApplication {
public:
    int Inits = 0;
    // Valid only until Run() has deleted the windows. What is checked afterwards is
    // ClientDestroyed, which lives in the application object.
    TClientWin* Client = nullptr;
    bool ClientDestroyed = false;

    void InitMainWindow() override
    {
        ++Inits;
        Client = new TClientWin;
        Client->Destroyed = &ClientDestroyed;
        SetMainWindow(new TFrameWindow(nullptr, Caption, Client));
    }
};

TEST(Application, RunShowsTheMainWindowUntilItClosesThenDeletesIt)
{
    EXPECT_NE(Module, nullptr);
    TTestApp app;

    bool shown = false, keptOpen = false;
    // Queued now but run by the event loop inside Run(), when InitMainWindow() has set the main
    // window. It tries a refused close first, notes that the window stayed, then allows the close
    // that ends the loop.
    QTimer::singleShot(0, [&] {
        QWidget* main = OuterWidgetOf(*app.GetMainWindow());
        shown = main->isVisible() && app.Client->SetupCount == 1;
        app.Client->Allow = false;
        main->close();
        keptOpen = main->isVisible();
        app.Client->Allow = true;
        main->close();
    });
    // Should the close fail, the loop ends anyway and the test fails.
    QTimer guard;
    guard.setSingleShot(true);
    // 99 is simply different from the 0 expected of Run().
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);

    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.Inits, 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(app.ClientDestroyed);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
}

}  // namespace
