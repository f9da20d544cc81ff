// Driving a real X client as a user would: a private Xvfb, the program as a
// child process, xdotool for input, ImageMagick for screenshots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

struct CommandResult {
    int Status = -1;  // exit status; -1 when it could not run or was killed
    std::string Out;
    std::string Err;
};

// How long a step may take before it counts as never coming. Long, as a
// loaded machine or a sanitizer build among parallel tests can take many
// seconds; the wait costs only when the thing never comes.
inline constexpr int Patience = 30000;

// Runs a command (no shell) and waits for it; one that hangs is killed
// after `timeoutMs`.
CommandResult Run(const std::vector<std::string>& argv, int timeoutMs = 20000);

// Polls `done` until it holds or `timeoutMs` passed; true if it held.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = Patience, int stepMs = 50)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}

// Xvfb on a display it picks itself; DISPLAY of this process points at it
// while it runs, so every command started here talks to it.
class XServer {
public:
    XServer() = default;
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // `extra`: more of Xvfb's options (an -auth file that it checks).
    bool Start(const std::string& screen = "1280x1024x24", const std::vector<std::string>& extra = {});
    void Stop();
    bool Running() const { return Pid > 0; }
    const std::string& Display() const { return Name; }

private:
    pid_t Pid = -1;
    std::string Name;
};

// A child process with its own environment additions, working folder and
// log file (stdout and stderr).
class Process {
public:
    Process() = default;
    ~Process() { Kill(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& workDir, const std::string& logPath);
    bool Running();
    // The exit status once it has ended within `timeoutMs`; a death by a
    // signal gives 128 + the signal number.
    std::optional<int> WaitExit(int timeoutMs);
    void Kill();
    pid_t Id() const { return Pid; }

private:
    pid_t Pid = -1;
    std::optional<int> Status;
};

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Gray{128, 128, 128};

std::string ToString(const Rgb& c);

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(int x, int y) const { return x >= X && y >= Y && x < X + Width && y < Y + Height; }
};

// A screenshot, RGB, 8 bits per channel.
class Image {
public:
    bool LoadPpm(const std::string& path);
    bool Empty() const { return Width == 0; }
    Rgb At(int x, int y) const;  // black outside the image
    // Pixels of `r` equal to `c`.
    int Count(const Rect& r, const Rgb& c) const;

    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Data;
};

// The two images hold the same pixels in `r`.
bool SameIn(const Image& a, const Image& b, const Rect& r);

// Keeps the part `crop` of `image` (all of it when empty) as a PNG.
void SavePng(const Image& image, const std::string& pngPath, const Rect& crop = {});

// The whole screen. With a path, the part `crop` (the whole screen when
// empty) is also kept there as a PNG.
Image Screenshot(const std::string& pngPath = "", const Rect& crop = {});

// The screen once `r` has stopped changing (the same in two shots in a
// row) and, when `before` is given, differs there from it: what was just
// done, handled and painted. After `timeoutMs`, the screen as it is.
Image SettledScreen(const Rect& r, const Image& before = {}, int timeoutMs = Patience);

using WindowId = unsigned long;

// Mapped windows whose name is exactly `name` (UTF-8).
std::vector<WindowId> FindWindows(const std::string& name);
std::optional<WindowId> WaitWindow(const std::string& name, int timeoutMs = Patience);
bool WaitWindowGone(const std::string& name, int timeoutMs = Patience);
// Every mapped window of the display, named or not (menus included).
std::vector<WindowId> MappedWindows();

std::string WindowName(WindowId w);
Rect WindowGeometry(WindowId w);  // the client area: position on the screen and size

// Input goes through XTEST, as from the real devices; keys reach the window
// holding the focus.
void Focus(WindowId w);
void Key(const std::string& keys);  // xdotool key names, apart: "alt+f", "Down Down Return"
void Type(const std::string& text);
void MoveMouse(WindowId w, int x, int y);  // window-relative
// What a window manager's buttons and task list do.
void Minimize(WindowId w);
void Activate(WindowId w);
void Click(WindowId w, int x, int y);

// Asks the window to close, as a window manager's close button does.
bool RequestClose(WindowId w);

// A window manager has minimised the window (its WM_STATE is iconic).
bool Iconic(WindowId w);

// A window manager has announced itself on the display.
bool WindowManagerRunning();

// A window manager has announced itself and frames new windows. It
// announces itself first thing, before it handles new windows; a program
// that maps its window in between may have it never managed, never shown.
// So a session waits for a window of its own to be framed (and gone)
// before it starts the program.
bool WindowManagerReady(int timeoutMs);

// The client area on the screen, also inside a window manager's frame
// (xdotool's geometry is off by the frame there).
Rect ClientGeometry(WindowId w);

// What a window manager put round a window (_NET_FRAME_EXTENTS); all 0
// without one.
struct FrameExtents {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
FrameExtents FrameOf(WindowId w);

// What a window asks of the window manager.
struct SizeHints {
    int MinWidth = -1, MinHeight = -1, MaxWidth = -1, MaxHeight = -1;
    bool HasFunctions = false;  // Motif hints
    unsigned long Functions = 0;
    bool HasDecorations = false;
    unsigned long Decorations = 0;
};
SizeHints SizeHintsOf(WindowId w);

// Motif function and decoration bits.
inline constexpr unsigned long MotifMinimize = 1ul << 3;
inline constexpr unsigned long MotifMaximize = 1ul << 4;
inline constexpr unsigned long MotifDecorMinimize = 1ul << 5;
inline constexpr unsigned long MotifDecorMaximize = 1ul << 6;

// The named windows of the display, top-level and inside a window
// manager's frames, with their map state and geometry: what a failed wait
// for a window saw.
std::string DescribeWindows();

// The window holding the keyboard focus.
unsigned long FocusedWindow();

// A plain window of the test's own with a title, mapped while it lives.
class TitledWindow {
public:
    TitledWindow(const std::string& title, int width, int height);
    ~TitledWindow();
    TitledWindow(const TitledWindow&) = delete;
    TitledWindow& operator=(const TitledWindow&) = delete;
    WindowId Id() const;

private:
    struct Impl;
    std::unique_ptr<Impl> P;
};

}  // namespace e2e
