// The program speaks French whatever LANG says: the same file dialog (its
// dates, sizes and types) and the same boxes under the C locale, an English
// one and the French one, bare and under openbox. Each run's shots are kept
// in e2e-screens/french-*.png; the texts themselves are read in the
// platform's own tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "temp_folder.h"

using namespace e2e;

namespace {

// Window names as patterns: without an installed locale of LANG's name,
// Qt writes the older of the two names of a window in Latin-1.
const std::string Caption = "^G.+n.+rateur de fonction synthetis.+e$";
const std::string SavePrompt = "^Le contenu de la m.+moire a chang.+$";
const std::string OpenDialog = "^Ouvrir$";
const std::vector<std::string> Langs = {"C.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"};

// A file of `size` bytes, last modified at a fixed time, so that every run
// lists the same details.
void MakeFile(const std::string& path, size_t size, bool folder = false)
{
    if (folder) {
        std::filesystem::create_directory(path);
    } else {
        WriteBytes(path, std::vector<uint8_t>(size, 0xFF));
    }
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The first visible window whose name matches `pattern`.
std::optional<WindowId> Visible(const std::string& pattern)
{
    const CommandResult found = Run({"xdotool", "search", "--onlyvisible", "--name", pattern});
    const unsigned long id = std::strtoul(found.Out.c_str(), nullptr, 10);
    return id ? std::optional<WindowId>(id) : std::nullopt;
}

std::optional<WindowId> WaitVisible(const std::string& pattern, int timeoutMs = Patience)
{
    std::optional<WindowId> w;
    WaitUntil([&] { return (w = Visible(pattern)).has_value(); }, timeoutMs, 100);
    return w;
}

bool WaitGone(const std::string& pattern)
{
    return WaitUntil([&] { return !Visible(pattern); }, Patience, 100);
}

// The pixels of a window's client area.
struct Shot {
    Rect Area;
    Image Screen;

    Rgb At(int x, int y) const { return Screen.At(Area.X + x, Area.Y + y); }
};

// Where two shots of the same window differ: the bounding box, empty when
// they are alike.
Rect DifferenceOf(const Shot& a, const Shot& b)
{
    if (a.Area.Width != b.Area.Width || a.Area.Height != b.Area.Height)
        return {0, 0, std::max(a.Area.Width, b.Area.Width), std::max(a.Area.Height, b.Area.Height)};
    int left = a.Area.Width, top = a.Area.Height, right = -1, bottom = -1;
    for (int y = 0; y < a.Area.Height; ++y)
        for (int x = 0; x < a.Area.Width; ++x)
            if (!(a.At(x, y) == b.At(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

class FrenchWhateverLang : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Temp.Path.empty());
        ASSERT_TRUE(X.Start("1280x1024x24")) << "Xvfb did not start";
        Work = Temp / "work";
        std::filesystem::create_directories(Work);
        if (!Wm().empty()) {
            const std::string home = Temp / "wm";
            std::filesystem::create_directories(home);
            ASSERT_TRUE(WmProcess.Start({"/usr/bin/env", Wm()}, {{"DISPLAY", X.Display()}, {"HOME", home}}, home,
                                        Temp / "wm.log"));
            ASSERT_TRUE(WindowManagerReady(2 * Patience))
                << "no window manager " << Wm() << " (scripts/test installs openbox)";
        }
        // Folders first, then files by name, each with a size of its own.
        MakeFile(Work + "/pages", 0, true);
        MakeFile(Work + "/SINE.BIN", 2048);
        MakeFile(Work + "/un.bin", 1);
        MakeFile(Work + "/vide.bin", 0);
    }

    void TearDown() override
    {
        App.Kill();
        WmProcess.Kill();
        X.Stop();
    }

    const std::string& Wm() const { return GetParam(); }

    std::string Log(const std::string& lang) const
    {
        const std::vector<uint8_t> bytes = ReadBytes(Temp / lang + "/zandrel.log");
        return std::string(bytes.begin(), bytes.end());
    }

    // Starts the program under `lang`, each run in a home of its own
    // (named alike, as the dialog shows its name) and the same folder.
    bool StartUnder(const std::string& lang)
    {
        const std::string root = Temp / lang;
        const std::string home = root + "/home";
        const std::string runtime = root + "/runtime";
        for (const std::string& dir : {home, home + "/.config", runtime})
            std::filesystem::create_directories(dir);
        chmod(runtime.c_str(), 0700);
        const std::map<std::string, std::string> env = {
            {"DISPLAY", X.Display()},   {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", home},             {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_RUNTIME_DIR", runtime}, {"LANG", lang},
        };
        if (!App.Start({ZANDREL_BINARY}, env, Work, root + "/zandrel.log"))
            return false;
        // The first window of a fresh program on a loaded machine (under a
        // window manager, which must frame it first) can take long.
        const auto main = WaitVisible(Caption, 2 * Patience);
        if (!main)
            return false;
        Main = *main;
        return true;
    }

    // A window once it looks the same twice in a row (its folder read, its
    // details gathered), kept as `name`.
    Shot Steady(WindowId w, const std::string& name)
    {
        Shot last, now;
        WaitUntil(
            [&] {
                last = now;
                now = {WindowGeometry(w), Screenshot()};
                return !last.Screen.Empty() && DifferenceOf(last, now).Width <= 2;
            },
            Patience, 300);
        Screenshot(std::string(ZANDREL_E2E_SCREENS) + "/french-" + name + (Wm().empty() ? "" : "-" + Wm()) + ".png",
                   now.Area);
        return now;
    }

    void Menu(const std::string& bar, const std::string& item)
    {
        Focus(Main);
        const size_t before = MappedWindows().size();
        Key("alt+" + bar);
        EXPECT_TRUE(WaitUntil([&] { return MappedWindows().size() > before; })) << "no popup for " << bar;
        Key(item);
    }

    TempFolder Temp;
    XServer X;
    Process WmProcess;
    Process App;
    std::string Work;
    WindowId Main = 0;
};

TEST_P(FrenchWhateverLang, TheFileDialogAndTheBoxesLookTheSame)
{
    std::map<std::string, Shot> open, prompt;
    for (const std::string& lang : Langs) {
        SCOPED_TRACE("LANG=" + lang);
        ASSERT_TRUE(StartUnder(lang)) << "the program did not start; it " << (App.Running() ? "runs" : "has ended")
                                      << "; the windows:\n" << DescribeWindows() << "its output:\n" << Log(lang);
        Menu("f", "o");
        const auto dialog = WaitVisible(OpenDialog);
        ASSERT_TRUE(dialog) << "no file dialog";
        open[lang] = Steady(*dialog, "open-" + lang);
        Focus(*dialog);
        Key("Escape");
        ASSERT_TRUE(WaitGone(OpenDialog));

        // A change, then Nouveau: the save prompt.
        const Rect client = ClientGeometry(Main);
        Click(Main, 30, client.Height / 2);
        Menu("f", "n");
        const auto box = WaitVisible(SavePrompt);
        ASSERT_TRUE(box) << "no save prompt";
        prompt[lang] = Steady(*box, "prompt-" + lang);
        App.Kill();
        ASSERT_TRUE(WaitGone(Caption));
    }
    for (const std::string& lang : Langs) {
        SCOPED_TRACE("LANG=" + lang);
        // The blinking caret of the name field may differ; nothing else.
        const Rect d = DifferenceOf(open[Langs[0]], open[lang]);
        EXPECT_TRUE(d.Width <= 2 && d.Height <= 30)
            << "the file dialog differs from the one under " << Langs[0] << " in " << d.Width << "x" << d.Height
            << "+" << d.X << "+" << d.Y;
        const Rect p = DifferenceOf(prompt[Langs[0]], prompt[lang]);
        EXPECT_EQ(p.Width, 0) << "the save prompt differs in " << p.Width << "x" << p.Height << "+" << p.X << "+"
                              << p.Y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, FrenchWhateverLang, ::testing::Values("", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.empty() ? std::string("bare") : info.param;
                         });

}  // namespace
