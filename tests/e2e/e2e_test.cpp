// The real program under a private X server, used as a user would: mouse
// clicks in the view, Alt+letter menus, the real file dialogs and boxes.
// What it did is checked in the saved file's bytes and on screenshots,
// which are kept in the build folder's e2e-screens/ for a look.
//
// ZANDREL_E2E_SCALE=2 (or 1.5) runs it all as on a high-density screen: the
// program under QT_SCALE_FACTOR=2 on a screen twice as large, every unit
// pixel of the view a block of 2 × 2 screen pixels (at 1.5, of 1 or 2 on
// each side), the shots named "-2x" (or "-1.5x").
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "eprom/mapping.h"
#include "memory/memory.h"
#include "temp_folder.h"

using namespace e2e;

namespace {

const std::string Caption = "Générateur de fonction synthetisée";
const std::string SavePrompt = "Le contenu de la mémoire a changé";

XServer* Server = nullptr;

// Screen pixels per unit of the program, as QT_SCALE_FACTOR gives it.
const std::string& ScaleText()
{
    static const std::string text = [] {
        const char* value = std::getenv("ZANDREL_E2E_SCALE");
        return std::string(value && std::atof(value) >= 1 ? value : "1");
    }();
    return text;
}

double Scale()
{
    return std::atof(ScaleText().c_str());
}

// Screen pixels from the view's origin to unit u: the layer puts unit edges
// on whole pixels, rounded.
int ToScreen(int u)
{
    return static_cast<int>(std::floor(u * Scale() + 0.5));
}

int ToUnits(int pixels)
{
    return static_cast<int>(std::lround(pixels / Scale()));
}

// ZANDREL_E2E_WM names a window manager to run the whole session under
// (the test script runs it bare and under openbox).
std::string WindowManager()
{
    const char* wm = std::getenv("ZANDREL_E2E_WM");
    return wm ? wm : "";
}

class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Server = &X;
        std::filesystem::create_directories(ZANDREL_E2E_SCREENS);
        if (!X.Start(std::to_string(ToScreen(1280)) + "x" + std::to_string(ToScreen(1024)) + "x24") ||
            WindowManager().empty())
            return;
        const std::string home = Home / "home";
        std::filesystem::create_directories(home);
        WmStarted = Wm.Start({"/usr/bin/env", WindowManager()}, {{"DISPLAY", X.Display()}, {"HOME", home}}, home,
                             Home / "wm.log");
        WmStarted = WmStarted && WindowManagerReady(2 * Patience);
        if (!WmStarted)
            std::cerr << "the window manager \"" << WindowManager() << "\" did not start\n";
    }
    void TearDown() override
    {
        Wm.Kill();
        X.Stop();
    }

    static bool WmStarted;

private:
    XServer X;
    TempFolder Home;
    Process Wm;
};

bool XEnvironment::WmStarted = false;

[[maybe_unused]] ::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new XEnvironment);

std::string ScreenPath(const std::string& name)
{
    // Each run keeps its own shots.
    const std::string wm = WindowManager();
    const std::string prefix = std::string(ZANDREL_E2E_SCREENS) + "/" + (wm.empty() ? "" : wm + "-");
    if (Scale() == 1)
        return prefix + name;
    const size_t dot = name.rfind('.');
    return prefix + name.substr(0, dot) + "-" + ScaleText() + "x" + name.substr(dot);
}

using Memory = std::array<uint8_t, MEMORY_SIZE>;

// The image file the program must write for `memory`, by the real mapping.
std::vector<uint8_t> ImageOf(const Memory& memory)
{
    std::vector<uint8_t> image(IMAGE_SIZE);
    ImageOfMemory(memory, std::span<uint8_t, IMAGE_SIZE>(image));
    return image;
}

struct Sample {
    int Page;
    int Index;
    int Level;
};

Memory MemoryWith(std::initializer_list<Sample> samples)
{
    Memory memory{};
    for (const Sample& s : samples)
        memory[static_cast<size_t>(s.Page * PAGE_SIZE + s.Index)] = static_cast<uint8_t>(s.Level);
    return memory;
}

// Dialog units to pixels as the layer converts them; the base units are
// recovered from the dialog's size, whose template size is known.
class DialogUnits {
public:
    DialogUnits(const Rect& window, int widthDu, int heightDu)
        : BaseX(Solve(window.Width, widthDu, 4)), BaseY(Solve(window.Height, heightDu, 8))
    {
    }

    // Centre of a control given in dialog units, in dialog pixels.
    std::pair<int, int> Centre(int x, int y, int w, int h) const
    {
        return {MulDiv(x, BaseX, 4) + MulDiv(w, BaseX, 4) / 2, MulDiv(y, BaseY, 8) + MulDiv(h, BaseY, 8) / 2};
    }
    // A point inside a control: `dy` pixels below its top, a third across.
    std::pair<int, int> Inside(int x, int y, int w, int dy) const
    {
        return {MulDiv(x, BaseX, 4) + MulDiv(w, BaseX, 4) / 3, MulDiv(y, BaseY, 8) + dy};
    }

    int BaseX;
    int BaseY;

private:
    static int MulDiv(int value, int num, int den) { return (value * num + den / 2) / den; }

    static int Solve(int pixels, int units, int den)
    {
        for (int base = 1; base < 64; ++base) {
            if (MulDiv(units, base, den) == pixels)
                return base;
        }
        return pixels * den / units;
    }
};

// A modal dialog of the program on screen, clicked by its template's places.
struct Dialog {
    WindowId Id = 0;
    Rect Geometry;
    DialogUnits Units{{}, 1, 1};

    void ClickControl(int x, int y, int w, int h) const
    {
        const auto [cx, cy] = Units.Centre(x, y, w, h);
        Click(Id, ToScreen(cx), ToScreen(cy));
    }
    // The first visible line of a list box control.
    void ClickFirstLine(int x, int y, int w) const
    {
        const auto [cx, cy] = Units.Inside(x, y, w, 8);
        Click(Id, ToScreen(cx), ToScreen(cy));
    }
};

class ZandrelSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server && Server->Running()) << "Xvfb did not start";
        ASSERT_TRUE(WindowManager().empty() || XEnvironment::WmStarted)
            << "no window manager " << WindowManager() << " (scripts/test installs openbox)";
        ASSERT_FALSE(Temp.Path.empty());
        Work = Temp / "work";
        const std::string home = Temp / "home";
        const std::string runtime = Temp / "runtime";
        for (const std::string& dir : {Work, home, home + "/.config", home + "/.cache", home + "/.local/share", runtime})
            std::filesystem::create_directories(dir);
        chmod(runtime.c_str(), 0700);
        Log = Temp / "zandrel.log";

        const std::map<std::string, std::string> env = {
            {"DISPLAY", Server->Display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_RUNTIME_DIR", runtime},
            {"LANG", "C.UTF-8"},
            {"QT_SCALE_FACTOR", ScaleText()},
        };
        ASSERT_TRUE(App.Start(Command(), env, Work, Log));
        // The first window of a fresh program on a loaded machine (under a
        // window manager, which must frame it first) can take long.
        const auto main = WaitWindow(Caption, 2 * Patience);
        ASSERT_TRUE(main) << "no window named \"" << Caption << "\"; log:\n" << ReadLog();
        Main = *main;
        Focus(Main);
        ASSERT_TRUE(FindClientArea()) << "the view's client area was not found";
    }

    // How the editor is started: as a user starts it from a menu.
    virtual std::vector<std::string> Command() const { return {ZANDREL_BINARY}; }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "zandrel's output:\n" << ReadLog() << "\n";
        App.Kill();
    }

    std::string ReadLog() const
    {
        const std::vector<uint8_t> bytes = ReadBytes(Log);
        return std::string(bytes.begin(), bytes.end());
    }

    // The view is the white area between the menu bar and the scroll bar;
    // found on the fresh view, whose only marks are the underlines along
    // the bottom and the status line at the top left.
    bool FindClientArea()
    {
        return WaitUntil(
            [&] {
                Frame = WindowGeometry(Main);
                const Image shot = Screenshot();
                const int x = Frame.X + Frame.Width - 1;
                int bestTop = 0, bestLength = 0;
                for (int y = Frame.Y, run = 0; y < Frame.Y + Frame.Height; ++y) {
                    run = shot.At(x, y) == White ? run + 1 : 0;
                    if (run > bestLength) {
                        bestLength = run;
                        bestTop = y - run + 1;
                    }
                }
                const int middle = bestTop + bestLength / 2;
                int left = Frame.X;
                while (left < x && shot.At(left, middle) != White)
                    ++left;
                Client = {left - Frame.X, bestTop - Frame.Y, Frame.X + Frame.Width - left, bestLength};
                Base = ToUnits(Client.Height) - 10;
                // Painted: the status line's text is there.
                return bestLength > 100 && shot.Count(OnScreen({5, 5, 200, 12}), Black) > 20;
            },
            Patience, 100);
    }

    // Units of the view's client area to pixels of the screen.
    Rect OnScreen(const Rect& r) const
    {
        return {Frame.X + Client.X + ToScreen(r.X), Frame.Y + Client.Y + ToScreen(r.Y),
                ToScreen(r.X + r.Width) - ToScreen(r.X), ToScreen(r.Y + r.Height) - ToScreen(r.Y)};
    }
    static int Area(const Rect& r) { return r.Width * r.Height; }
    // The colour of unit pixel (x, y): its block of screen pixels, which
    // must be of one colour; a mixed block reads as Mixed.
    Rgb Pixel(const Image& shot, int x, int y) const
    {
        const Rect block = OnScreen({x, y, 1, 1});
        const Rgb first = shot.At(block.X, block.Y);
        return shot.Count(block, first) == Area(block) ? first : Mixed;
    }
    static constexpr Rgb Mixed{1, 2, 3};
    int UnitsWide() const { return ToUnits(Client.Width); }

    // Clicks unit (x, y) on the last screen pixel of its block, the one that
    // a position rounded to whole units would put into the next unit.
    void ClickClient(int x, int y) { Click(Main, Client.X + ToScreen(x + 1) - 1, Client.Y + ToScreen(y + 1) - 1); }
    // A press sets sample column + origin to the level under the mouse.
    void SetSample(int column, int level)
    {
        ClickClient(10 * column + 5, Base - level);
    }
    // A bar shows its new height once the cursor has left its column; a
    // cursor below the base line has height 0 and hides nothing.
    void MoveAway() { MoveClient(10 * 60 + 5, Base + 5); }
    void MoveClient(int x, int y) { MoveMouse(Main, Client.X + ToScreen(x), Client.Y + ToScreen(y)); }

    // What is wrong with column `column` if it should show a bar of `level`
    // filled with `fill`; with `fill` white, it should show no sample at
    // all (background, no underline). Empty when right.
    std::string BarProblem(const Image& shot, int column, int level, Rgb fill) const
    {
        const int left = 10 * column;
        auto expect = [&](int x, int y, Rgb want) -> std::string {
            const Rgb got = Pixel(shot, x, y);
            if (got == want)
                return "";
            return "column " + std::to_string(column) + " level " + std::to_string(level) + ": pixel (" +
                   std::to_string(x) + "," + std::to_string(y) + ") is " + ToString(got) + ", expected " +
                   ToString(want);
        };
        std::string problem;
        auto check = [&](int x, int y, Rgb want) {
            if (problem.empty())
                problem = expect(x, y, want);
        };
        const bool shown = fill != White;
        for (int x = left; x < left + 10; ++x) {
            const bool inner = x > left && x < left + 9;
            check(x, Base + 2, shown && inner ? Black : White);  // the underline
            check(x, Base + 1, White);
            check(x, Base + 3, White);
            if (!shown || level == 0) {
                check(x, Base, White);
                check(x, Base - 1, White);
                continue;
            }
            const int top = Base - level;
            check(x, top, Black);
            if (top - 1 > 30)
                check(x, top - 1, White);
            for (int y = top + 1; y < Base; ++y)
                check(x, y, inner ? fill : Black);
            check(x, Base, inner ? fill : White);
        }
        return problem;
    }

    struct Bar {
        int Column;
        int Level;
        Rgb Fill;
    };

    // Polls the screen until every bar shows as expected; the last shot
    // goes to `name` (cropped to the main window). Empty when all right.
    std::string WaitForBars(const std::vector<Bar>& bars, const std::string& name = "")
    {
        std::string problem;
        Image shot;
        WaitUntil(
            [&] {
                shot = Screenshot();
                problem.clear();
                for (const Bar& b : bars) {
                    problem = BarProblem(shot, b.Column, b.Level, b.Fill);
                    if (!problem.empty())
                        break;
                }
                return problem.empty();
            },
            Patience, 100);
        if (!name.empty())
            Screenshot(ScreenPath(name), Frame);
        return problem;
    }

    void Menu(const std::string& barLetter, const std::string& itemLetter = "")
    {
        Focus(Main);
        const size_t before = MappedWindows().size();
        Key("alt+" + barLetter);
        if (itemLetter.empty())
            return;
        // The popup is a window of its own.
        EXPECT_TRUE(WaitUntil([&] { return MappedWindows().size() > before; })) << "no popup for " << barLetter;
        Key(itemLetter);
    }

    Dialog WaitDialog(const std::string& caption, int widthDu, int heightDu)
    {
        Dialog d;
        const auto id = WaitWindow(caption);
        EXPECT_TRUE(id) << "no dialog \"" << caption << "\"";
        if (!id)
            return d;
        d.Id = *id;
        d.Geometry = WindowGeometry(d.Id);
        const Rect units{0, 0, ToUnits(d.Geometry.Width), ToUnits(d.Geometry.Height)};
        d.Units = DialogUnits(units, widthDu, heightDu);
        Focus(d.Id);
        EXPECT_TRUE(WaitFocus(d.Id)) << "the dialog \"" << caption << "\" has no keyboard";
        return d;
    }

    // The union of the main window and `other`, for a screenshot of both.
    Rect WithMain(const Rect& other) const
    {
        const int x = std::min(Frame.X, other.X);
        const int y = std::min(Frame.Y, other.Y);
        const int right = std::max(Frame.X + Frame.Width, other.X + other.Width);
        const int bottom = std::max(Frame.Y + Frame.Height, other.Y + other.Height);
        return {x, y, right - x, bottom - y};
    }

    // Keeps the part `r` of the screen as the picture `name` once it shows
    // what was just done (see SettledScreen); a picture only, kept as it is
    // if that never comes.
    Image KeepShot(const std::string& name, const Rect& r, const Image& before = {})
    {
        const Image shot = SettledScreen(r, before);
        SavePng(shot, ScreenPath(name), r);
        return shot;
    }

    // Answers the file dialog titled `title` with `path`; the name field
    // has the focus. Return may first close the name completer's popup.
    void AnswerFileDialog(const std::string& title, const std::string& path, const std::string& shot = "",
                          bool focus = true)
    {
        const auto dialog = WaitWindow(title);
        ASSERT_TRUE(dialog) << "no file dialog \"" << title << "\"";
        if (focus)
            Focus(*dialog);
        ASSERT_TRUE(WaitFocus(*dialog)) << "the file dialog \"" << title << "\" has no keyboard";
        const Image before = shot.empty() ? Image{} : Screenshot();
        Key("ctrl+a");
        Type(path);
        if (!shot.empty())
            KeepShot(shot, WithMain(WindowGeometry(*dialog)), before);
        for (int attempt = 0; attempt < 3 && !FindWindows(title).empty(); ++attempt) {
            Key("Return");
            WaitWindowGone(title, 2000);
        }
        ASSERT_TRUE(FindWindows(title).empty()) << "the file dialog \"" << title << "\" stayed open";
    }

    // The keyboard alone: no focus given by the test, Alt+letter goes to
    // whatever window has it.
    void KeyMenu(const std::string& barLetter, const std::string& itemLetter = "")
    {
        const size_t before = MappedWindows().size();
        Key("alt+" + barLetter);
        if (itemLetter.empty())
            return;
        EXPECT_TRUE(WaitUntil([&] { return MappedWindows().size() > before; }))
            << "no popup for alt+" << barLetter << ": the main window does not have the keyboard";
        Key(itemLetter);
    }

    static bool WaitFocus(WindowId w) { return WaitUntil([w] { return FocusedWindow() == w; }); }

    // A modal that opened and took the keyboard.
    std::optional<WindowId> WaitModal(const std::string& caption)
    {
        const auto id = WaitWindow(caption);
        if (!id || !WaitFocus(*id))
            return std::nullopt;
        return id;
    }

    bool WaitCaption(const std::string& caption)
    {
        return WaitUntil([&] { return WindowName(Main) == caption; }, Patience, 100);
    }

    std::string NamedCaption(const std::string& path) const { return Caption + " [" + path + "]"; }

    // Still changed and still running: New asks first (and is cancelled).
    void ExpectStillChanged()
    {
        ASSERT_TRUE(App.Running()) << "the program ended";
        Menu("f", "n");
        const auto prompt = WaitWindow(SavePrompt);
        ASSERT_TRUE(prompt) << "no save prompt: the document no longer counts as changed";
        Focus(*prompt);
        Key("Escape");
        ASSERT_TRUE(WaitWindowGone(SavePrompt));
    }

    TempFolder Temp;
    std::string Work;
    std::string Log;
    Process App;
    WindowId Main = 0;
    Rect Frame;   // the main window on the screen
    Rect Client;  // the view's client area inside the main window
    int Base = 0;
};

TEST_F(ZandrelSession, StartsWithItsCaptionMenuAndAnEmptyView)
{
    EXPECT_EQ(WindowName(Main), Caption);

    const Image shot = Screenshot(ScreenPath("view-start.png"), Frame);
    // The status line: black text on a white box at (5, 5), nothing left of it.
    EXPECT_GT(shot.Count(OnScreen({5, 5, 250, 14}), Black), 50);
    EXPECT_EQ(shot.Count(OnScreen({0, 0, 5, 25}), White), Area(OnScreen({0, 0, 5, 25})));
    // Every sample holds 0: only the underlines two pixels below the base
    // line, white everywhere else below the status line.
    EXPECT_EQ(UnitsWide() / 10, 80) << "the default frame shows 80 columns";
    for (int column = 0; column < UnitsWide() / 10; ++column)
        ASSERT_EQ(BarProblem(shot, column, 0, Blue), "");
    const Rect middle = OnScreen({0, 40, UnitsWide(), Base + 2 - 40});
    const Rect bottom = OnScreen({0, Base + 3, UnitsWide(), 7});
    EXPECT_EQ(shot.Count(middle, White), Area(middle));
    EXPECT_EQ(shot.Count(bottom, White), Area(bottom));

    const size_t before = MappedWindows().size();
    Key("alt+f");
    ASSERT_TRUE(WaitUntil([&] { return MappedWindows().size() == before + 1; })) << "no Fichier popup";
    KeepShot("menu-fichier.png", Frame, shot);
    Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return MappedWindows().size() == before; })) << "the popup stayed open";
    EXPECT_TRUE(App.Running());
}

TEST_F(ZandrelSession, MouseEditingIsSavedAndLoadedBack)
{
    SetSample(3, 100);
    SetSample(10, 200);
    SetSample(0, 1);
    MoveAway();
    EXPECT_EQ(WaitForBars({{3, 100, Blue}, {10, 200, Blue}, {0, 1, Blue}, {1, 0, Blue}, {4, 0, Blue}}, "view-drawn.png"),
              "");

    const std::string path = Work + "/wave.bin";
    Menu("f", "e");  // Enregistrer: a new document asks for a name
    AnswerFileDialog("Enregistrer sous", path, "dialog-save.png");
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    const Memory drawn = MemoryWith({{0, 3, 100}, {0, 10, 200}, {0, 0, 1}});
    EXPECT_EQ(ReadBytes(path), ImageOf(drawn));

    Menu("f", "n");  // Nouveau: saved, so no prompt
    ASSERT_TRUE(WaitCaption(Caption)) << "caption: " << WindowName(Main);
    EXPECT_EQ(WaitForBars({{3, 0, Blue}, {10, 0, Blue}, {0, 0, Blue}}, "view-new.png"), "");

    Menu("f", "o");
    AnswerFileDialog("Ouvrir", path, "dialog-open.png");
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    EXPECT_EQ(WaitForBars({{3, 100, Blue}, {10, 200, Blue}, {0, 1, Blue}, {1, 0, Blue}}, "view-reopened.png"), "");
    EXPECT_EQ(ReadBytes(path), ImageOf(drawn)) << "opening changed the file";
}

// An image made elsewhere (here: one sine period per 64 samples on page 0)
// opens as its wave; the shot is the README's.
TEST_F(ZandrelSession, AnImageFileOpensAsItsWave)
{
    Memory sine{};
    for (int i = 0; i < PAGE_SIZE; ++i)
        sine[static_cast<size_t>(i)] =
            static_cast<uint8_t>(std::lround(127.5 + 120.0 * std::sin(2 * M_PI * i / 64.0)));
    const std::string path = Work + "/SINE.BIN";
    WriteBytes(path, ImageOf(sine));

    Menu("f", "o");
    AnswerFileDialog("Ouvrir", path);
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    MoveAway();
    std::vector<Bar> bars;
    for (int column : {0, 8, 16, 24, 40, 47})
        bars.push_back({column, sine[static_cast<size_t>(column)], Blue});
    EXPECT_EQ(WaitForBars(bars, "view-sine.png"), "");
}

// zandrel-tool's sine, 64 samples a period repeated over page 2, opens as
// that wave (gray before the period, blue in it) and the editor saves the
// very bytes the tool wrote; the shot is the tool's in the README.
TEST_F(ZandrelSession, AGeneratedWaveOpensAndSavesBackIdentical)
{
    const std::string generated = Work + "/SINE64.BIN";
    const CommandResult made = e2e::Run({ZANDREL_TOOL, "generate", "-o", generated, "--page", "2", "--shape", "sine",
                                    "--period", "64", "--repeat"});
    ASSERT_EQ(made.Status, 0) << made.Err;
    auto level = [](int sample) {
        return static_cast<int>(std::lround(127.5 + 127.5 * std::sin(2 * M_PI * (sample % 64) / 64.0)));
    };

    Menu("f", "o");
    AnswerFileDialog("Ouvrir", generated);
    ASSERT_TRUE(WaitCaption(NamedCaption(generated))) << "caption: " << WindowName(Main);

    auto chooseType64 = [&] {
        Menu("o", "n");
        const Dialog type = WaitDialog("Type de signal", 207, 111);
        ASSERT_NE(type.Id, 0u);
        type.ClickControl(27, 40, 69, 12);  // 64 échantillons
        type.ClickControl(133, 37, 50, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("Type de signal"));
    };
    chooseType64();
    Menu("o", "p");
    {
        const Dialog page = WaitDialog("Selection de la page active", 129, 107);
        ASSERT_NE(page.Id, 0u);
        page.ClickFirstLine(12, 21, 36);
        Key("Home");
        Key("Down");
        Key("Down");
        page.ClickControl(64, 23, 56, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("Selection de la page active"));
    }
    // Page 2 from sample 0: the repeated periods before the last one, gray.
    MoveAway();
    std::vector<Bar> before;
    for (int column : {0, 5, 16, 30, 48, 63, 70, 79})
        before.push_back({column, level(column), Gray});
    EXPECT_EQ(WaitForBars(before, "view-tool-gray.png"), "");

    // 64 samples again: the view starts at the period, sample 192, in blue.
    chooseType64();
    MoveAway();
    std::vector<Bar> period;
    for (int column : {0, 8, 16, 24, 32, 40, 48, 56, 63})
        period.push_back({column, level(192 + column), Blue});
    period.push_back({64, 0, White});
    period.push_back({79, 0, White});
    EXPECT_EQ(WaitForBars(period, "view-tool-sine.png"), "");

    const std::string saved = Work + "/saved.bin";
    Menu("f", "s");
    AnswerFileDialog("Enregistrer sous", saved);
    ASSERT_TRUE(WaitCaption(NamedCaption(saved))) << "caption: " << WindowName(Main);
    const CommandResult compared = e2e::Run({ZANDREL_TOOL, "compare", generated, saved});
    EXPECT_EQ(compared.Status, 0) << compared.Out << compared.Err;
    EXPECT_EQ(compared.Out, "identique\n");
}

// The status line names the sample and level under the mouse, and a click
// there sets exactly that sample: the line after the click reads as it does
// over an image that holds the sample already.
TEST_F(ZandrelSession, AClickSetsTheSampleTheStatusLineNames)
{
    const Rect status = OnScreen({0, 0, 300, 25});
    // Shows the status line once the cursor, coming from the side, stands
    // over column 3 at level 100: each move has been shown once the line
    // differs from what it showed before and stays so.
    auto statusOverBar = [&](const std::string& shot) {
        const Image start = Screenshot();
        MoveClient(10 * 6 + 5, Base - 100);
        const Image beside = SettledScreen(status, start);
        MoveClient(10 * 3 + 5, Base - 100);
        const Image image = SettledScreen(status, beside);
        if (!shot.empty())
            SavePng(image, ScreenPath(shot), Frame);
        std::vector<Rgb> pixels;
        for (int y = status.Y; y < status.Y + status.Height; ++y)
            for (int x = status.X; x < status.X + status.Width; ++x)
                pixels.push_back(image.At(x, y));
        return pixels;
    };

    const std::string path = Work + "/bar.bin";
    WriteBytes(path, ImageOf(MemoryWith({{0, 3, 100}})));
    Menu("f", "o");
    AnswerFileDialog("Ouvrir", path);
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    const std::vector<Rgb> named = statusOverBar("status-loaded.png");

    Menu("f", "n");
    ASSERT_TRUE(WaitCaption(Caption)) << "caption: " << WindowName(Main);
    EXPECT_NE(statusOverBar(""), named) << "the status line does not show the sample's value";
    SetSample(3, 100);
    EXPECT_EQ(statusOverBar("status-clicked.png"), named);
    MoveAway();
    EXPECT_EQ(WaitForBars({{3, 100, Blue}, {2, 0, Blue}, {4, 0, Blue}}), "");
}

// A pointer that jumps (a tablet, a remote desktop) from the view's scroll
// bar or from the menu bar into the view: its first move there moves the
// cursor and the status line, as a move from inside the view does.
TEST_F(ZandrelSession, TheFirstMoveFromTheScrollBarOrTheMenuBarIsSeen)
{
    const std::string path = Work + "/bar.bin";
    WriteBytes(path, ImageOf(MemoryWith({{0, 3, 100}})));
    Menu("f", "o");
    AnswerFileDialog("Ouvrir", path);
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    const Rect status = OnScreen({0, 0, 300, 25});
    auto statusOf = [&](const Image& shot) {
        std::vector<Rgb> pixels;
        for (int y = status.Y; y < status.Y + status.Height; ++y)
            for (int x = status.X; x < status.X + status.Width; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    };
    // The status line once a move to (x, y) in the view has been shown.
    auto moveTo = [&](int x, int y) {
        const Image start = Screenshot();
        MoveClient(x, y);
        return SettledScreen(status, start);
    };
    // Beside the bar, then over it: the status line as it names sample 3.
    const Image beside = moveTo(10 * 6 + 5, Base - 100);
    const std::vector<Rgb> overBar = statusOf(moveTo(10 * 3 + 5, Base - 100));
    ASSERT_NE(overBar, statusOf(beside));

    struct Source {
        const char* name;
        int x, y;  // in the main window's client area
    };
    const Source sources[] = {
        {"the scroll bar", Client.X + Client.Width / 2, Client.Y + Client.Height + ToScreen(8)},
        {"the menu bar", Client.X + ToScreen(20), Client.Y - ToScreen(10)},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const Image before = moveTo(10 * 6 + 5, Base - 100);
        ASSERT_EQ(statusOf(before), statusOf(beside));
        MoveMouse(Main, source.x, source.y);
        SettledScreen(Frame);
        MoveClient(10 * 3 + 5, Base - 100);
        EXPECT_EQ(statusOf(SettledScreen(status, before)), overBar) << "the first move into the view was dropped";
    }
}

TEST_F(ZandrelSession, ClosingWithChangesAsksAndObeysTheAnswer)
{
    SetSample(5, 50);
    MoveAway();
    ASSERT_EQ(WaitForBars({{5, 50, Blue}}), "");

    // The close button of a window manager: Annuler keeps the program and
    // its changes.
    const Image before = Screenshot();
    ASSERT_TRUE(RequestClose(Main));
    auto prompt = WaitWindow(SavePrompt);
    ASSERT_TRUE(prompt) << "no save prompt after a close request";
    KeepShot("prompt-close.png", WithMain(WindowGeometry(*prompt)), before);
    Focus(*prompt);
    Key("Escape");
    ASSERT_TRUE(WaitWindowGone(SavePrompt));
    ExpectStillChanged();
    EXPECT_EQ(FindWindows(Caption).size(), 1u);

    // Fin from the menu: Non lets the program end normally.
    Menu("f", "f");
    prompt = WaitWindow(SavePrompt);
    ASSERT_TRUE(prompt) << "no save prompt after Fin";
    Focus(*prompt);
    Key("alt+n");
    const std::optional<int> status = App.WaitExit(Patience);
    ASSERT_TRUE(status) << "the program did not end after Non";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(Work)) << "Non saved something";
}

TEST_F(ZandrelSession, WholeSessionThroughTheDialogs)
{
    // Page 0, drawn with the mouse.
    SetSample(3, 100);
    SetSample(10, 200);
    MoveAway();
    ASSERT_EQ(WaitForBars({{3, 100, Blue}, {10, 200, Blue}}), "");

    // Exact values in the sample list editor: 250 = 77, 3 = 42.
    Menu("e");
    {
        const Dialog edit = WaitDialog("Edition des échantillons", 203, 174);
        ASSERT_NE(edit.Id, 0u);
        Image beforeAccept;
        auto typeValue = [&](const std::string& moves, int count, const std::string& value) {
            edit.ClickFirstLine(16, 26, 110);  // the list is no tab stop: a click gives it the focus
            Key(moves);
            for (int i = 0; i < count; ++i)
                Key(moves == "End" ? "Up" : "Down");
            edit.ClickControl(140, 47, 50, 14);  // Change
            Key("ctrl+a");
            Type(value);
            beforeAccept = Screenshot();
            edit.ClickControl(140, 93, 50, 14);  // Accepte
        };
        typeValue("End", 5, "77");
        typeValue("Home", 3, "42");
        KeepShot("dialog-edit.png", WithMain(edit.Geometry), beforeAccept);
        edit.ClickControl(140, 146, 50, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("Edition des échantillons"));
    }
    ASSERT_EQ(WaitForBars({{3, 42, Blue}, {10, 200, Blue}}, "view-edited.png"), "");

    // 16 samples: the view jumps to sample 240, the period in blue.
    const Image beforeType = Screenshot();
    Menu("o", "n");
    {
        const Dialog type = WaitDialog("Type de signal", 207, 111);
        ASSERT_NE(type.Id, 0u);
        const Image shown = KeepShot("dialog-type.png", WithMain(type.Geometry), beforeType);
        type.ClickControl(27, 79, 69, 12);  // 16 échantillons
        KeepShot("dialog-type-16.png", WithMain(type.Geometry), shown);
        type.ClickControl(133, 37, 50, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("Type de signal"));
    }
    // Columns 0 to 15 are samples 240 to 255, the rest shows no sample.
    ASSERT_EQ(WaitForBars({{10, 77, Blue}, {3, 0, Blue}, {15, 0, Blue}, {16, 0, White}, {40, 0, White}}, "view-16.png"),
              "");

    // Three pages left in the scroll bar's trough: back to sample 0, every
    // bar before the period gray. A press on a gray bar sets it too.
    const int barY = Client.Y + Client.Height + (Frame.Height - Client.Y - Client.Height) / 2;
    for (int i = 0; i < 3; ++i)
        Click(Main, Client.X + ToScreen(40), barY);
    MoveAway();
    ASSERT_EQ(WaitForBars({{3, 42, Gray}, {10, 200, Gray}, {79, 0, Gray}}, "view-16-gray.png"), "");
    SetSample(5, 60);
    MoveAway();
    ASSERT_EQ(WaitForBars({{5, 60, Gray}}), "");

    // Page 2: one bar, cleared again later from page 5.
    auto choosePage = [&](int page, const std::string& shot) {
        Menu("o", "p");
        const Dialog dlg = WaitDialog("Selection de la page active", 129, 107);
        if (dlg.Id == 0)
            return dlg;
        const Image opened = shot.empty() ? Image{} : SettledScreen(WithMain(dlg.Geometry));
        dlg.ClickFirstLine(12, 21, 36);
        Key("Home");
        for (int i = 0; i < page; ++i)
            Key("Down");
        if (!shot.empty())
            KeepShot(shot, WithMain(dlg.Geometry), opened);
        return dlg;
    };
    {
        const Dialog page = choosePage(2, "dialog-page.png");
        ASSERT_NE(page.Id, 0u);
        page.ClickControl(64, 23, 56, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("Selection de la page active"));
    }
    // Page 2 is empty, shown from sample 0.
    ASSERT_EQ(WaitForBars({{3, 0, Gray}, {10, 0, Gray}}), "");
    SetSample(7, 30);
    MoveAway();
    ASSERT_EQ(WaitForBars({{7, 30, Gray}}), "");

    {
        const Dialog page = choosePage(5, "");
        ASSERT_NE(page.Id, 0u);
        page.ClickControl(64, 23, 56, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("Selection de la page active"));
    }
    ASSERT_EQ(WaitForBars({{7, 0, Gray}}), "");
    SetSample(20, 255);
    SetSample(79, 128);
    MoveAway();
    ASSERT_EQ(WaitForBars({{20, 255, Gray}, {79, 128, Gray}}, "view-page5.png"), "");

    // Clear page 2 while page 5 stays active: confirm, then Cancel.
    {
        const Dialog page = choosePage(2, "");
        ASSERT_NE(page.Id, 0u);
        const Image before = Screenshot();
        page.ClickControl(64, 46, 56, 14);  // Remise à Zéro
        const auto confirm = WaitWindow("Confirmation");
        ASSERT_TRUE(confirm) << "no confirmation box";
        KeepShot("dialog-raz.png", WithMain(WindowGeometry(*confirm)), before);
        Focus(*confirm);
        Key("Return");  // OK, the default button
        ASSERT_TRUE(WaitWindowGone("Confirmation"));
        Focus(page.Id);
        page.ClickControl(64, 69, 56, 14);  // Cancel
        ASSERT_TRUE(WaitWindowGone("Selection de la page active"));
    }

    // A name without extension gets the default one.
    Menu("f", "e");
    AnswerFileDialog("Enregistrer sous", Work + "/session");
    const std::string path = Work + "/session.BIN";
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    const Memory expected = MemoryWith({{0, 3, 42}, {0, 5, 60}, {0, 10, 200}, {0, 250, 77}, {5, 20, 255}, {5, 79, 128}});
    EXPECT_EQ(ReadBytes(path), ImageOf(expected));

    // Save as over the same file: the dialog shows the name, the overwrite
    // is confirmed with Oui.
    SetSample(79, 0);
    Menu("f", "s");
    {
        const auto dialog = WaitWindow("Enregistrer sous");
        ASSERT_TRUE(dialog);
        Focus(*dialog);
        ASSERT_TRUE(WaitFocus(*dialog));
        const Image before = Screenshot();
        Key("Return");
        ASSERT_TRUE(WaitUntil([] { return FindWindows("Enregistrer sous").size() == 2; })) << "no overwrite question";
        for (WindowId w : FindWindows("Enregistrer sous")) {
            if (w != *dialog) {
                KeepShot("dialog-overwrite.png", WithMain(WindowGeometry(w)), before);
                Focus(w);
                Key("alt+o");  // Oui
            }
        }
        ASSERT_TRUE(WaitWindowGone("Enregistrer sous"));
    }
    Memory changed = expected;
    changed[5 * PAGE_SIZE + 79] = 0;
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(path) == ImageOf(changed); })) << "Save as did not rewrite";

    // New, then Open: page 0 from sample 0, still with 16 samples a period.
    Menu("f", "n");
    ASSERT_TRUE(WaitCaption(Caption));
    Menu("f", "o");
    AnswerFileDialog("Ouvrir", path);
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    EXPECT_EQ(WaitForBars({{3, 42, Gray}, {5, 60, Gray}, {10, 200, Gray}, {20, 0, Gray}}, "view-session-reopened.png"),
              "");

    // The About box changes nothing.
    const Image beforeAbout = Screenshot();
    Menu("p");
    {
        const Dialog about = WaitDialog("A propos de Zandrel", 207, 154);
        ASSERT_NE(about.Id, 0u);
        KeepShot("about.png", WithMain(about.Geometry), beforeAbout);
        about.ClickControl(78, 129, 50, 14);  // OK
        ASSERT_TRUE(WaitWindowGone("A propos de Zandrel"));
    }
    EXPECT_EQ(WindowName(Main), NamedCaption(path));

    // Unchanged since the load: Fin ends at once.
    Menu("f", "f");
    const std::optional<int> status = App.WaitExit(Patience);
    ASSERT_TRUE(status) << "the program did not end after Fin";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(ReadBytes(path), ImageOf(changed));
}

// Every control reached with the keyboard alone, no mouse and no focus
// given by the test: the keyboard comes back to the window that owned each
// modal as it closes.
TEST_F(ZandrelSession, KeyboardAloneSession)
{
    Memory start{};
    for (int i = 0; i < PAGE_SIZE; ++i) {
        start[static_cast<size_t>(5 * PAGE_SIZE + i)] = static_cast<uint8_t>(i);
        start[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    }
    start[3 * PAGE_SIZE + 10] = 50;
    start[3 * PAGE_SIZE + 250] = 12;
    start[7 * PAGE_SIZE + 1] = 200;
    const std::string source = Work + "/START.BIN";
    WriteBytes(source, ImageOf(start));

    KeyMenu("f", "o");
    AnswerFileDialog("Ouvrir", source, "", false);
    ASSERT_TRUE(WaitCaption(NamedCaption(source))) << "caption: " << WindowName(Main);

    // 16 samples: from OK, down to Cancel and through the four options.
    KeyMenu("o", "n");
    ASSERT_TRUE(WaitModal("Type de signal")) << "no \"Type de signal\" with the keyboard";
    Key("Down Down Down Down Down");
    Key("Return");
    ASSERT_TRUE(WaitWindowGone("Type de signal"));

    // Page 3: down to the list, three lines down from page 0.
    KeyMenu("o", "p");
    ASSERT_TRUE(WaitModal("Selection de la page active")) << "no page dialog with the keyboard";
    Key("Down Down");
    Key("Down Down Down");
    Key("Return");
    ASSERT_TRUE(WaitWindowGone("Selection de la page active"));
    ASSERT_EQ(WaitForBars({{10, 50, Gray}, {11, 0, Gray}}, "keyboard-page3.png"), "");

    // Sample 250 of page 3 = 77: the list, its end, five up; Escape is Change.
    KeyMenu("e");
    const auto edit = WaitModal("Edition des échantillons");
    ASSERT_TRUE(edit) << "no list editor with the keyboard";
    Key("Down Down");
    Key("End");
    Key("Up Up Up Up Up");
    Key("Escape");
    Key("BackSpace BackSpace BackSpace");
    Type("77");
    Key("Tab Tab");  // Abandon, Accepte
    const Image before = Screenshot();
    Key("Return");
    KeepShot("keyboard-edit.png", WithMain(WindowGeometry(*edit)), before);
    Key("Return");  // OK
    ASSERT_TRUE(WaitWindowGone("Edition des échantillons"));

    // Clear page 5: its line, Tab to "Remise à Zéro", confirm, then leave.
    KeyMenu("o", "p");
    ASSERT_TRUE(WaitModal("Selection de la page active"));
    Key("Down Down");
    Key("Down Down");
    Key("Tab");
    Key("Return");
    ASSERT_TRUE(WaitModal("Confirmation")) << "no confirmation with the keyboard";
    Key("Return");
    ASSERT_TRUE(WaitWindowGone("Confirmation"));
    const auto page = WaitWindow("Selection de la page active");
    ASSERT_TRUE(page);
    ASSERT_TRUE(WaitFocus(*page)) << "the page dialog did not get the keyboard back";
    Key("Escape");
    ASSERT_TRUE(WaitWindowGone("Selection de la page active"));

    const std::string path = Work + "/keyboard.bin";
    KeyMenu("f", "s");
    AnswerFileDialog("Enregistrer sous", path, "", false);
    ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
    Memory expected = start;
    expected[3 * PAGE_SIZE + 250] = 77;
    for (int i = 0; i < PAGE_SIZE; ++i)
        expected[static_cast<size_t>(5 * PAGE_SIZE + i)] = 0;
    EXPECT_EQ(ReadBytes(path), ImageOf(expected));

    KeyMenu("f", "f");  // saved: Fin ends at once
    const std::optional<int> status = App.WaitExit(Patience);
    ASSERT_TRUE(status) << "the program did not end after Fin";
    EXPECT_EQ(*status, 0);
}

// The modal windows ask the window manager for no minimise and no maximise
// and for a size that cannot change.
TEST_F(ZandrelSession, ModalWindowsAskForAFixedSizeWithoutMinimiseOrMaximise)
{
    // Once the window asks for its size, what it asks.
    auto check = [](WindowId w, const std::string& what) {
        WaitUntil([w] {
            const SizeHints h = SizeHintsOf(w);
            const Rect r = WindowGeometry(w);
            return h.MinWidth == r.Width && h.MaxWidth == r.Width && h.MinHeight == r.Height &&
                   h.MaxHeight == r.Height && h.HasFunctions;
        });
        const SizeHints h = SizeHintsOf(w);
        const Rect r = WindowGeometry(w);
        EXPECT_EQ(h.MinWidth, r.Width) << what;
        EXPECT_EQ(h.MaxWidth, r.Width) << what;
        EXPECT_EQ(h.MinHeight, r.Height) << what;
        EXPECT_EQ(h.MaxHeight, r.Height) << what;
        EXPECT_TRUE(h.HasFunctions) << what;
        EXPECT_EQ(h.Functions & (1ul | MotifMinimize | MotifMaximize), 0u) << what;
        if (h.HasDecorations) {
            EXPECT_EQ(h.Decorations & (1ul | MotifDecorMinimize | MotifDecorMaximize), 0u) << what;
        }
    };
    Menu("o", "n");
    const auto type = WaitWindow("Type de signal");
    ASSERT_TRUE(type);
    check(*type, "Type de signal");
    Focus(*type);
    Key("Escape");
    ASSERT_TRUE(WaitWindowGone("Type de signal"));

    SetSample(5, 50);
    Menu("f", "n");
    const auto prompt = WaitWindow(SavePrompt);
    ASSERT_TRUE(prompt);
    check(*prompt, "the save prompt");
    Focus(*prompt);
    Key("Escape");
    ASSERT_TRUE(WaitWindowGone(SavePrompt));
}

// Under a window manager that still offers to minimise a modal window: it
// comes back on top, with the keyboard, when the main window is restored.
TEST_F(ZandrelSession, AMinimisedModalComesBackWithTheMainWindow)
{
    if (WindowManager().empty())
        GTEST_SKIP() << "nothing minimises a window without a window manager";
    SetSample(5, 50);
    Menu("f", "n");
    const auto prompt = WaitModal(SavePrompt);
    ASSERT_TRUE(prompt);
    Minimize(*prompt);
    // Done once the window manager says so; the program hears of it before
    // it hears of the activation below.
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(SavePrompt).empty() && Iconic(*prompt); }))
        << "the box was not minimised";
    Activate(Main);
    ASSERT_TRUE(WaitUntil([] { return !FindWindows(SavePrompt).empty(); })) << "the box stayed minimised";
    ASSERT_TRUE(WaitFocus(*prompt)) << "the box came back without the keyboard";
    Key("Escape");  // Annuler: nothing happens, the program stays
    ASSERT_TRUE(WaitWindowGone(SavePrompt));
    ExpectStillChanged();
    EXPECT_EQ(WindowName(Main), Caption);
}

// How many pixels of each column of a window's title bar differ from the
// bar's own colour in their row: the outline of the text and buttons drawn
// there, from the frame's left edge.
std::vector<int> TitleProfile(const Image& shot, WindowId w)
{
    const Rect client = WindowGeometry(w);
    const FrameExtents frame = FrameOf(w);
    const int left = client.X - frame.Left;
    const int width = client.Width + frame.Left + frame.Right;
    std::vector<int> profile(static_cast<size_t>(std::max(width, 0)), 0);
    for (int y = client.Y - frame.Top + 2; y < client.Y - 1; ++y) {
        std::map<uint32_t, int> counts;
        for (int x = left; x < left + width; ++x) {
            const Rgb c = shot.At(x, y);
            ++counts[(uint32_t(c.R) << 16) | (uint32_t(c.G) << 8) | c.B];
        }
        uint32_t ground = 0;
        int most = 0;
        for (const auto& [colour, n] : counts) {
            if (n > most)
                most = n, ground = colour;
        }
        const Rgb bg{uint8_t(ground >> 16), uint8_t(ground >> 8), uint8_t(ground)};
        for (int x = left; x < left + width; ++x) {
            const Rgb c = shot.At(x, y);
            const int d = std::abs(c.R - bg.R) + std::abs(c.G - bg.G) + std::abs(c.B - bg.B);
            profile[static_cast<size_t>(x - left)] += d > 90;
        }
    }
    return profile;
}

// The text alone: the widest run of columns with ink whose gaps are
// narrower than a space between buttons.
std::vector<int> TextOf(const std::vector<int>& profile, int from, int to)
{
    int bestStart = 0, bestEnd = 0;
    for (int x = from; x < to;) {
        if (profile[static_cast<size_t>(x)] == 0) {
            ++x;
            continue;
        }
        int end = x, gap = 0;
        for (int k = x; k < to && gap < 8; ++k) {
            if (profile[static_cast<size_t>(k)] > 0)
                end = k + 1, gap = 0;
            else
                ++gap;
        }
        if (end - x > bestEnd - bestStart)
            bestStart = x, bestEnd = end;
        x = end + 1;
    }
    return std::vector<int>(profile.begin() + bestStart, profile.begin() + bestEnd);
}

// The save prompt is as wide as its caption needs beside the buttons that
// the window manager puts in its title bar: the caption shows in full, as
// it does in a wide window of the test's own.
TEST_F(ZandrelSession, TheSavePromptShowsItsWholeCaption)
{
    if (WindowManager().empty())
        GTEST_SKIP() << "no title bar without a window manager";
    std::vector<int> full;
    {
        TitledWindow reference(SavePrompt, 900, 100);
        ASSERT_TRUE(WaitUntil([&] { return FrameOf(reference.Id()).Top > 0; }));
        Focus(reference.Id());
        // Its title bar drawn as the focused window's: a caption there, the
        // same in two shots in a row.
        Image shot;
        std::vector<int> last;
        WaitUntil(
            [&] {
                shot = Screenshot();
                const std::vector<int> profile = TitleProfile(shot, reference.Id());
                const int bar = FrameOf(reference.Id()).Top;
                // The text stands well clear of the icon and the buttons there.
                full = TextOf(profile, 2 * bar, static_cast<int>(profile.size()) - 5 * bar);
                const bool settled = full.size() > 100 && full == last;
                last = full;
                return settled;
            },
            Patience, 150);
        SavePng(shot, ScreenPath("caption-reference.png"));
    }
    ASSERT_GT(full.size(), 100u) << "no caption found in the reference's title bar";
    // Gone, or it would be taken for the prompt of the same name.
    ASSERT_TRUE(WaitWindowGone(SavePrompt));

    SetSample(5, 50);
    Menu("f", "n");
    const auto prompt = WaitModal(SavePrompt);
    ASSERT_TRUE(prompt);
    int total = 0;
    for (int v : full)
        total += v;
    // How far the prompt's title bar is from showing the whole caption at
    // its best place; -1 when it is narrower than the caption.
    auto miss = [&](const std::vector<int>& profile) {
        int best = -1;
        for (size_t at = 0; at + full.size() <= profile.size(); ++at) {
            int m = 0;
            for (size_t i = 0; i < full.size(); ++i)
                m += std::abs(profile[at + i] - full[i]);
            if (best < 0 || m < best)
                best = m;
        }
        return best;
    };
    Image shot;
    std::vector<int> profile;
    int best = -1;
    WaitUntil([&] {
        shot = Screenshot();
        profile = TitleProfile(shot, *prompt);
        best = miss(profile);
        return best >= 0 && best <= total / 10;
    });
    SavePng(shot, ScreenPath("prompt-caption.png"), WithMain(WindowGeometry(*prompt)));
    EXPECT_GE(best, 0) << "the title bar is narrower than the caption";
    EXPECT_LE(best, total / 10) << "the caption is cut: " << profile.size() << " px of title bar for a text of "
                                << full.size() << " px";
    Key("Escape");
    ASSERT_TRUE(WaitWindowGone(SavePrompt));
}

// --- saving when the system fails it ---------------------------------------

// strace attached to the editor's main thread (the one that saves) for the
// length of one save, to slow down or fail its calls from outside.
class Tracer {
public:
    Tracer(pid_t pid, const std::vector<std::string>& options, const std::string& log)
    {
        std::vector<std::string> argv{"strace", "-qq", "-o", log, "-p", std::to_string(pid)};
        argv.insert(argv.end(), options.begin(), options.end());
        Pid = fork();
        if (Pid == 0) {
            std::vector<char*> args;
            for (std::string& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        // Attached once the editor names it as its tracer.
        Attached = Pid > 0 && WaitUntil([&] { return TracerOf(pid) == Pid; });
    }
    ~Tracer() { Detach(); }
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // strace lets go of the editor when told to end.
    void Detach()
    {
        if (Pid <= 0)
            return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }

    bool Attached = false;

private:
    static pid_t TracerOf(pid_t pid)
    {
        const std::vector<uint8_t> bytes = ReadBytes("/proc/" + std::to_string(pid) + "/status");
        const std::string status(bytes.begin(), bytes.end());
        const size_t at = status.find("TracerPid:");
        return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + 10);
    }

    pid_t Pid = -1;
};

// The number of the system call the process is in, -1 when running.
long CurrentSyscall(pid_t pid)
{
    const std::vector<uint8_t> bytes = ReadBytes("/proc/" + std::to_string(pid) + "/syscall");
    const std::string text(bytes.begin(), bytes.end());
    return text.empty() || text.rfind("running", 0) == 0 ? -1 : std::atol(text.c_str());
}

class SavingSession : public ZandrelSession {
protected:
    void SetUp() override
    {
        if (Scale() != 1)
            GTEST_SKIP() << "file handling does not depend on the scale";
        ZandrelSession::SetUp();
    }

    // An image opened and then changed: what a failed save must keep.
    void OpenAndChange()
    {
        Path = Work + "/keep.bin";
        Old = ImageOf(MemoryWith({{0, 3, 100}, {2, 9, 40}}));
        WriteBytes(Path, Old);
        Menu("f", "o");
        AnswerFileDialog("Ouvrir", Path);
        ASSERT_TRUE(WaitCaption(NamedCaption(Path))) << "caption: " << WindowName(Main);
        SetSample(7, 80);
        MoveAway();
        ASSERT_EQ(WaitForBars({{7, 80, Blue}}), "");
    }

    // Enregistrer, which must end in the box of a failed save; answers it
    // and returns its size (its text is not readable from outside).
    std::optional<Rect> SaveFails(const std::string& shot)
    {
        const Image before = Screenshot();
        Menu("f", "e");
        return FailureBox(shot, before);
    }

    // The box of a failed save, kept as the picture `shot` once drawn over
    // the screen as it was `before`.
    std::optional<Rect> FailureBox(const std::string& shot, const Image& before)
    {
        const auto box = WaitWindow("Erreur Fichier");
        EXPECT_TRUE(box) << "no \"Erreur Fichier\" box; the editor " << (App.Running() ? "runs" : "is gone");
        if (!box)
            return std::nullopt;
        KeepShot(shot, WithMain(WindowGeometry(*box)), before);
        return WindowGeometry(*box);
    }

    void CloseBox()
    {
        if (const auto box = WaitWindow("Erreur Fichier", 2000)) {
            Focus(*box);
            Key("Return");
        }
        EXPECT_TRUE(WaitWindowGone("Erreur Fichier"));
    }

    // Nothing lost: the old file byte for byte, nothing beside it, the
    // editor running with its name and its changes.
    void ExpectNothingLost()
    {
        EXPECT_TRUE(App.Running()) << "the editor died";
        EXPECT_EQ(ReadBytes(Path), Old);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Work))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"keep.bin"});
        EXPECT_EQ(WindowName(Main), NamedCaption(Path));
        EXPECT_EQ(WaitForBars({{7, 80, Blue}}), "");
    }

    std::string Path;
    std::vector<uint8_t> Old;
};

// As with `ulimit -f 1`: the write fails, the editor lives on (SIGXFSZ at
// its default action would have ended it), then saves once allowed.
TEST_F(SavingSession, AFileSizeLimitIsAWriteError)
{
    OpenAndChange();
    rlimit limit{};
    ASSERT_EQ(prlimit(App.Id(), RLIMIT_FSIZE, nullptr, &limit), 0);
    const rlimit unlimited = limit;
    limit.rlim_cur = 1024;  // the soft limit alone, as `ulimit -S -f 1` sets it
    ASSERT_EQ(prlimit(App.Id(), RLIMIT_FSIZE, &limit, nullptr), 0);
    const auto box = SaveFails("save-file-size-limit.png");
    ASSERT_TRUE(box);
    CloseBox();
    ExpectNothingLost();
    ExpectStillChanged();

    // A file that cannot even be created gives the other, shorter text.
    Menu("f", "s");
    AnswerFileDialog("Enregistrer sous", Work + "/missing/x.bin");
    const auto created = WaitWindow("Erreur Fichier");
    ASSERT_TRUE(created);
    EXPECT_GT(box->Width, WindowGeometry(*created).Width) << "the size-limit box is not the write error's";
    CloseBox();
    EXPECT_EQ(WindowName(Main), NamedCaption(Path)) << "a failed Save as renamed the document";

    ASSERT_EQ(prlimit(App.Id(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
    Menu("f", "e");
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(Path) == ImageOf(MemoryWith({{0, 3, 100}, {2, 9, 40}, {0, 7, 80}})); }))
        << "Enregistrer did not save to the document's name";
}

// Started as `sh -c 'ulimit -f 1; zandrel'`: no write ends the editor, not
// even Qt's own (its settings, written as a file dialog closes, are larger
// than the limit); a save past the limit is a write error, and nothing of
// it is left.
class LimitedSession : public SavingSession {
protected:
    std::vector<std::string> Command() const override
    {
        return {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\"", ZANDREL_BINARY};
    }
};

TEST_F(LimitedSession, NoWriteEndsTheEditor)
{
    // The second dialog opens only once the first one has closed and Qt
    // has written what it keeps of it.
    for (int round = 0; round < 2; ++round) {
        Menu("f", "o");
        const auto dialog = WaitWindow("Ouvrir");
        ASSERT_TRUE(dialog) << "no file dialog; the editor " << (App.Running() ? "runs" : "is gone");
        Focus(*dialog);
        ASSERT_TRUE(WaitFocus(*dialog));
        Key("Escape");
        ASSERT_TRUE(WaitWindowGone("Ouvrir"));
    }
    EXPECT_TRUE(App.Running()) << "the editor died";
    // Qt writes its settings itself: it went on to the limit and no further.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(Temp / "home/.config/QtProject.conf", ec), 512u)
        << "Qt's settings did not reach the limit";

    SetSample(7, 80);
    const Image before = Screenshot();
    Menu("f", "s");
    AnswerFileDialog("Enregistrer sous", Work + "/new.bin");
    ASSERT_TRUE(FailureBox("save-limited-from-the-start.png", before));
    CloseBox();
    EXPECT_TRUE(App.Running()) << "the editor died";
    EXPECT_TRUE(std::filesystem::is_empty(Work));
}

// Killed while its writes are slowed down: the old file stays, and no
// temporary file is left in the folder.
TEST_F(SavingSession, KilledInTheMiddleOfASaveLeavesOnlyTheOldFile)
{
    OpenAndChange();
    // The file layer writes files with pwrite64 (number 18 on x86-64).
    Tracer strace(App.Id(), {"-e", "trace=pwrite64", "-e", "inject=pwrite64:delay_enter=20s"}, Temp / "strace.log");
    ASSERT_TRUE(strace.Attached) << "strace could not attach";
    Menu("f", "e");
    ASSERT_TRUE(WaitUntil([&] { return CurrentSyscall(App.Id()) == 18; })) << "the save never reached its writes";
    kill(App.Id(), SIGKILL);
    strace.Detach();
    EXPECT_EQ(App.WaitExit(Patience), 128 + SIGKILL);
    EXPECT_EQ(ReadBytes(Path), Old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Work))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"keep.bin"});
}

// Each call of a save failing in turn, as a disk that reports errors does:
// the write-error box every time, nothing lost; then a plain save works.
// Files are written with pwrite64; failing every write of the thread would
// also fail the event loop's wake-ups and the sanitizers' own writes.
TEST_F(SavingSession, InjectedFailuresAreWriteErrors)
{
    OpenAndChange();
    std::optional<int> width;
    for (const char* calls : {"pwrite64", "fsync", "rename,renameat,renameat2", "close"}) {
        SCOPED_TRACE(calls);
        {
            Tracer strace(App.Id(), {"-e", std::string("trace=") + calls, "-e", std::string("inject=") + calls + ":error=EIO"},
                          Temp / "strace.log");
            ASSERT_TRUE(strace.Attached) << "strace could not attach";
            const auto box = SaveFails(std::string("save-") + calls + "-error.png");
            ASSERT_TRUE(box);
            if (!width)
                width = box->Width;
            EXPECT_EQ(box->Width, *width) << "not the same box as the write error";
        }
        CloseBox();
        ExpectNothingLost();
    }
    ExpectStillChanged();
    Menu("f", "e");
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(Path) == ImageOf(MemoryWith({{0, 3, 100}, {2, 9, 40}, {0, 7, 80}})); }));
}

// Save as onto a pipe whose reader leaves before the image is written: a
// write error, not the end of the editor (SIGPIPE at its default action).
TEST_F(SavingSession, APipeWhoseReaderLeftIsAWriteError)
{
    OpenAndChange();
    const std::string fifo = Work + "/pipe.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Close-on-exec: strace, started later, must not hold the reading end.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto editorHasThePipe = [&] {
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(App.Id()) + "/fd", ec))
            if (std::filesystem::read_symlink(fd.path(), ec) == fifo)
                return true;
        return false;
    };

    Menu("f", "s");
    const auto dialog = WaitWindow("Enregistrer sous");
    ASSERT_TRUE(dialog);
    Focus(*dialog);
    ASSERT_TRUE(WaitFocus(*dialog));
    Key("ctrl+a");
    Type(fifo);
    const Image before = Screenshot();
    {
        // Its writes to the pipe held back long enough for the reader to leave first.
        Tracer strace(App.Id(), {"-P", fifo, "-e", "trace=write", "-e", "inject=write:delay_enter=2s"},
                      Temp / "strace.log");
        ASSERT_TRUE(strace.Attached) << "strace could not attach";
        // It exists: the dialog asks before replacing it. (Return may first
        // close the name completer's popup.)
        for (int attempt = 0; attempt < 3 && FindWindows("Enregistrer sous").size() < 2; ++attempt) {
            Key("Return");
            WaitUntil([] { return FindWindows("Enregistrer sous").size() == 2; }, 3000);
        }
        ASSERT_EQ(FindWindows("Enregistrer sous").size(), 2u) << "no overwrite question";
        for (WindowId w : FindWindows("Enregistrer sous"))
            if (w != *dialog) {
                Focus(w);
                Key("alt+o");
            }
        ASSERT_TRUE(WaitUntil(editorHasThePipe)) << "the editor never opened the pipe";
        close(reader);
        reader = -1;
        ASSERT_TRUE(FailureBox("save-pipe-reader-left.png", before));
    }
    CloseBox();
    EXPECT_TRUE(App.Running()) << "the editor died";
    EXPECT_EQ(WindowName(Main), NamedCaption(Path)) << "a failed Save as renamed the document";
    EXPECT_EQ(ReadBytes(Path), Old);
    ExpectStillChanged();
    if (reader >= 0)
        close(reader);
}

// The name typed in Save as is the file written: quotes are part of it, and
// no other file is asked about (b.bin is there).
TEST_F(SavingSession, QuotesTypedInSaveAsArePartOfTheName)
{
    const std::string folder = Work + "/T";
    std::filesystem::create_directories(folder);
    WriteBytes(Work + "/b.bin", {1, 2, 3});
    WriteBytes(folder + "/2.BIN", {4, 5, 6});
    SetSample(7, 80);
    // The second dialog opens in T, the folder of the document's name.
    for (const std::string& typed : {folder + "/a\"b.bin", std::string("essai \"2\".bin")}) {
        SCOPED_TRACE(typed);
        const std::string path = typed[0] == '/' ? typed : folder + "/" + typed;
        Menu("f", "s");
        AnswerFileDialog("Enregistrer sous", typed);
        ASSERT_TRUE(WaitCaption(NamedCaption(path))) << "caption: " << WindowName(Main);
        EXPECT_EQ(ReadBytes(path), ImageOf(MemoryWith({{0, 7, 80}})));
    }
    EXPECT_EQ(ReadBytes(Work + "/b.bin"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(folder + "/2.BIN"), (std::vector<uint8_t>{4, 5, 6}));
}

}  // namespace
