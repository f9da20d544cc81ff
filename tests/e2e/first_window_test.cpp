// The main window as it first opens on screens of common sizes and scales,
// each on its own Xvfb, bare and under openbox: wholly on the screen, at
// its default size where that fits, else as large as the screen allows;
// and every dialog and message box wholly on the screen too.
// The whole screen of each case is kept in e2e-screens/first-window-*.png.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "e2e/x_session.h"
#include "temp_folder.h"

using namespace e2e;

namespace {

const std::string Caption = "Générateur de fonction synthetisée";

// The frame's default client area holds a view of this many units across.
constexpr int DefaultViewWidth = 800;
constexpr int DefaultViewHeight = 340;

struct FirstWindowCase {
    int ScreenWidth;
    int ScreenHeight;
    std::string Scale;  // QT_SCALE_FACTOR
    std::string Wm;     // empty: bare X
};

std::string NameOf(const FirstWindowCase& c)
{
    return std::to_string(c.ScreenWidth) + "x" + std::to_string(c.ScreenHeight) + "-" + c.Scale + "x" +
           (c.Wm.empty() ? "" : "-" + c.Wm);
}

void PrintTo(const FirstWindowCase& c, std::ostream* out)
{
    *out << NameOf(c);
}

std::string TextOf(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string Text(const Rect& r)
{
    return std::to_string(r.Width) + "x" + std::to_string(r.Height) + "+" + std::to_string(r.X) + "+" +
           std::to_string(r.Y);
}

class FirstWindow : public ::testing::TestWithParam<FirstWindowCase> {
protected:
    void SetUp() override
    {
        const FirstWindowCase& c = GetParam();
        ASSERT_FALSE(Temp.Path.empty());
        ASSERT_TRUE(X.Start(std::to_string(c.ScreenWidth) + "x" + std::to_string(c.ScreenHeight) + "x24"))
            << "Xvfb did not start";
        const std::string home = Temp / "home";
        const std::string runtime = Temp / "runtime";
        for (const std::string& dir : {home, home + "/.config", runtime})
            std::filesystem::create_directories(dir);
        chmod(runtime.c_str(), 0700);
        if (!c.Wm.empty()) {
            ASSERT_TRUE(Wm.Start({"/usr/bin/env", c.Wm}, {{"DISPLAY", X.Display()}, {"HOME", home}}, home,
                                 Temp / "wm.log"));
            ASSERT_TRUE(WindowManagerReady(2 * Patience))
                << "no window manager " << c.Wm << " (scripts/test installs openbox)";
        }
        const std::map<std::string, std::string> env = {
            {"DISPLAY", X.Display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_RUNTIME_DIR", runtime},
            {"LANG", "C.UTF-8"},
            {"QT_SCALE_FACTOR", c.Scale},
        };
        ASSERT_TRUE(App.Start({ZANDREL_BINARY}, env, Temp.Path, Temp / "zandrel.log"));
        const auto main = WaitWindow(Caption, 2 * Patience);
        ASSERT_TRUE(main) << "no window named \"" << Caption << "\"; the program "
                          << (App.Running() ? "runs" : "has ended") << "; the windows:\n"
                          << DescribeWindows() << "its output:\n" << TextOf(Temp / "zandrel.log");
        Main = *main;
    }

    void TearDown() override
    {
        App.Kill();
        Wm.Kill();
        X.Stop();
    }

    // The main window's outer rectangle: its client area and what a window
    // manager put round it.
    Rect Outer() const
    {
        const Rect client = ClientGeometry(Main);
        const FrameExtents f = FrameOf(Main);
        return {client.X - f.Left, client.Y - f.Top, client.Width + f.Left + f.Right, client.Height + f.Top + f.Bottom};
    }

    // The view's height in screen pixels: the longest white run down the
    // client area's last column (the view is white from the menu bar to
    // the scroll bar, but for its status line at the left).
    static int ViewHeight(const Image& shot, const Rect& client)
    {
        const int x = client.X + client.Width - 1;
        int best = 0;
        for (int y = client.Y, run = 0; y < client.Y + client.Height; ++y) {
            run = shot.At(x, y) == White ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }

    TempFolder Temp;
    XServer X;
    Process Wm;
    Process App;
    WindowId Main = 0;
};

TEST_P(FirstWindow, FitsTheScreenAtTheLargestSize)
{
    const FirstWindowCase& c = GetParam();
    const double scale = std::atof(c.Scale.c_str());
    const Rect screen{0, 0, c.ScreenWidth, c.ScreenHeight};
    auto onScreen = [&](const Rect& r) {
        return r.Width > 0 && r.X >= 0 && r.Y >= 0 && r.X + r.Width <= screen.Width &&
               r.Y + r.Height <= screen.Height;
    };
    // Decorated first (under a window manager), then fitted: on the
    // screen, and the same in two looks in a row.
    Rect outer;
    Rect client;
    const bool settled = WaitUntil(
        [&] {
            const Rect before = outer;
            outer = Outer();
            client = ClientGeometry(Main);
            const bool decorated = c.Wm.empty() || FrameOf(Main).Top > 0;
            const bool same = before.X == outer.X && before.Y == outer.Y && before.Width == outer.Width &&
                              before.Height == outer.Height;
            return decorated && onScreen(outer) && same;
        },
        Patience, 200);
    // Screen pixels of a whole number of units, rounded as Qt rounds them.
    auto pixels = [&](int units) { return static_cast<int>(std::lround(units * scale)); };
    // What is left by rounding the screen to whole units and back.
    const int slack = static_cast<int>(std::ceil(scale));
    // At a fractional scale a unit of the screen is kept spare for rounding.
    const int screenSlack = slack + (scale != std::floor(scale) ? slack : 0);
    Image shot;
    int view = 0;
    WaitUntil(
        [&] {
            shot = Screenshot();
            view = ViewHeight(shot, client);
            return view >= std::min(pixels(DefaultViewHeight), client.Height / 2);
        },
        Patience, 100);
    Screenshot(std::string(ZANDREL_E2E_SCREENS) + "/first-window-" + NameOf(c) + ".png");

    ASSERT_TRUE(settled) << "the window " << Text(outer) << " is not wholly on the screen " << Text(screen);
    // Across: the default width if it fits, else the screen's whole width.
    const bool wideEnough = outer.Width - client.Width + pixels(DefaultViewWidth) <= screen.Width;
    if (wideEnough)
        EXPECT_NEAR(client.Width, pixels(DefaultViewWidth), slack) << "client " << Text(client);
    else
        EXPECT_NEAR(outer.Width, screen.Width, screenSlack) << "window " << Text(outer);
    // Down: the default view's height if the frame has room for it, else
    // the screen's whole height.
    const bool highEnough = outer.Height - view + pixels(DefaultViewHeight) <= screen.Height;
    if (highEnough)
        EXPECT_NEAR(view, pixels(DefaultViewHeight), slack) << "client " << Text(client) << ", window " << Text(outer);
    else
        EXPECT_NEAR(outer.Height, screen.Height, screenSlack) << "window " << Text(outer);
    EXPECT_TRUE(App.Running());
}

// Every dialog and message box opens wholly on the screen, title bar
// included, as the first window does: both file dialogs, the program's
// dialogs, the box that asks over the window and a box over a dialog.
TEST_P(FirstWindow, DialogsAndBoxesFitTheScreen)
{
    const FirstWindowCase& c = GetParam();
    const Rect screen{0, 0, c.ScreenWidth, c.ScreenHeight};
    ASSERT_TRUE(WaitUntil([&] { return c.Wm.empty() || FrameOf(Main).Top > 0; })) << "the window is never framed";
    auto outerOf = [](WindowId w) {
        const Rect client = ClientGeometry(w);
        const FrameExtents f = FrameOf(w);
        return Rect{client.X - f.Left, client.Y - f.Top, client.Width + f.Left + f.Right,
                    client.Height + f.Top + f.Bottom};
    };
    // On the screen (framed first, under a window manager), and the same in
    // two looks in a row.
    auto expectOnScreen = [&](const std::string& caption) {
        const auto w = WaitWindow(caption);
        if (!w) {
            ADD_FAILURE() << "no window \"" << caption << "\"; the windows:\n" << DescribeWindows();
            return;
        }
        Rect outer;
        const bool fits = WaitUntil(
            [&] {
                const Rect before = outer;
                outer = outerOf(*w);
                const bool decorated = c.Wm.empty() || FrameOf(*w).Top > 0;
                const bool same = before.X == outer.X && before.Y == outer.Y && before.Width == outer.Width &&
                                  before.Height == outer.Height;
                return decorated && outer.Width > 0 && outer.X >= 0 && outer.Y >= 0 &&
                       outer.X + outer.Width <= screen.Width && outer.Y + outer.Height <= screen.Height && same;
            },
            Patience, 200);
        EXPECT_TRUE(fits) << "\"" << caption << "\" is " << Text(outer) << " on the screen " << Text(screen);
        Focus(*w);
    };
    auto menu = [&](const std::string& bar, const std::string& item) {
        Focus(Main);
        WaitUntil([&] { return FocusedWindow() == Main; });
        const size_t before = MappedWindows().size();
        Key("alt+" + bar);
        if (item.empty())
            return;
        EXPECT_TRUE(WaitUntil([&] { return MappedWindows().size() > before; })) << "no popup for alt+" << bar;
        Key(item);
    };
    auto close = [&](const std::string& caption, const std::string& keys) {
        Key(keys);
        EXPECT_TRUE(WaitWindowGone(caption)) << "\"" << caption << "\" stayed open";
    };

    menu("f", "o");
    expectOnScreen("Ouvrir");
    close("Ouvrir", "Escape");
    menu("f", "s");
    expectOnScreen("Enregistrer sous");
    close("Enregistrer sous", "Escape");
    menu("o", "n");
    expectOnScreen("Type de signal");
    close("Type de signal", "Escape");
    menu("o", "p");
    expectOnScreen("Selection de la page active");
    close("Selection de la page active", "Escape");
    menu("p", "");
    expectOnScreen("A propos de Zandrel");
    close("A propos de Zandrel", "Escape");
    // The sample list, and its error box over it: Change, a letter,
    // Accepte; then Abandon and OK.
    menu("e", "");
    expectOnScreen("Edition des échantillons");
    Key("Escape");
    Type("x");
    Key("Tab Tab");
    Key("Return");
    expectOnScreen("Erreur de saisie");
    close("Erreur de saisie", "Return");
    ASSERT_TRUE(WaitUntil([&] { return !FindWindows("Edition des échantillons").empty(); }));
    Focus(FindWindows("Edition des échantillons").front());
    Key("Tab");
    Key("Return");
    close("Edition des échantillons", "Return");
    // A click in the view changes a sample: New asks first.
    const Rect client = ClientGeometry(Main);
    Click(Main, client.Width / 2, client.Height / 2);
    menu("f", "n");
    expectOnScreen("Le contenu de la mémoire a changé");
    close("Le contenu de la mémoire a changé", "Escape");
    EXPECT_TRUE(App.Running());
}

std::vector<FirstWindowCase> Cases()
{
    std::vector<FirstWindowCase> cases;
    for (const std::string wm : {"", "openbox"}) {
        for (const auto& [w, h] : {std::pair{1280, 800}, std::pair{1920, 1080}})
            for (const std::string scale : {"1", "1.5", "2"})
                cases.push_back({w, h, scale, wm});
        // Too small both ways at 2×, and across at 1× under a frame.
        for (const std::string scale : {"1", "1.5", "2"})
            cases.push_back({800, 600, scale, wm});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstWindow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FirstWindowCase>& info) {
                             std::string name = NameOf(info.param);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
