// Mouse moves seen from outside: on a private Xvfb, the editor and a bare Qt
// window of the same shape (its client area tracking the mouse, updating and
// painting the same rectangles as the view) are started in turn; the pointer
// is warped back and forth between two columns, each move waited for until
// the X server reports the drawing it caused, and the CPU the program spent
// on 1000 of them is read from its CPU clock. Medians over interleaved runs.
//   zandrel-bench-moves <editor> <bare window> [rounds]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "report.h"
#include "xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Moves = 1000;
constexpr int WarmUp = 100;

class TMover {
public:
    bool Open(const std::string& display)
    {
        Display = display;
        Dpy = XOpenDisplay(display.c_str());
        int error = 0;
        return Dpy && XDamageQueryExtension(Dpy, &DamageEvent, &error);
    }

    // Starts the program, moves the mouse over it and ends it: the CPU
    // seconds it spent on the measured moves, or nullopt.
    std::optional<double> Measure(const std::vector<std::string>& command)
    {
        const Window root = DefaultRootWindow(Dpy);
        const Damage damage = XDamageCreate(Dpy, root, XDamageReportRawRectangles);
        XWarpPointer(Dpy, None, root, 0, 0, 0, 0, 0, 0);
        XSync(Dpy, False);
        Drain();
        const pid_t pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("DISPLAY", Display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            std::vector<char*> argv;
            for (const std::string& a : command)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        std::optional<double> cpu;
        if (pid > 0)
            cpu = MoveOver(pid);
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        XDamageDestroy(Dpy, damage);
        XSync(Dpy, False);
        Drain();
        return cpu;
    }

private:
    std::optional<double> MoveOver(pid_t pid)
    {
        // Shown, and then drawn whole: no drawing for a while.
        if (!WaitDamage(std::chrono::seconds(10)))
            return std::nullopt;
        while (WaitDamage(std::chrono::milliseconds(300))) {
        }
        const std::optional<XRectangle> window = ProgramWindow();
        clockid_t clock;
        if (!window || clock_getcpuclockid(pid, &clock) != 0)
            return std::nullopt;
        // Two neighbouring columns and two levels in the client area, at the
        // same place in both windows, which have the same shape.
        const int x = window->x + window->width / 2, y = window->y + window->height / 2;
        const int xs[2] = {x - 5, x + 5}, ys[2] = {y + 40, y - 40};
        for (int i = 0; i < WarmUp; ++i) {
            if (!Move(xs[i & 1], ys[i & 1]))
                return std::nullopt;
        }
        const std::optional<double> before = Seconds(clock);
        for (int i = 0; i < Moves; ++i) {
            if (!Move(xs[i & 1], ys[i & 1]))
                return std::nullopt;
        }
        const std::optional<double> after = Seconds(clock);
        if (!before || !after)
            return std::nullopt;
        return *after - *before;
    }

    static std::optional<double> Seconds(clockid_t clock)
    {
        timespec t{};
        if (clock_gettime(clock, &t) != 0)
            return std::nullopt;
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    // The largest window shown on the root: the program's.
    std::optional<XRectangle> ProgramWindow()
    {
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy, DefaultRootWindow(Dpy), &rootReturn, &parent, &children, &count))
            return std::nullopt;
        std::optional<XRectangle> best;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(Dpy, children[i], &a) || a.map_state != IsViewable)
                continue;
            if (!best || a.width * a.height > best->width * best->height)
                best = XRectangle{static_cast<short>(a.x), static_cast<short>(a.y), static_cast<unsigned short>(a.width),
                                  static_cast<unsigned short>(a.height)};
        }
        if (children)
            XFree(children);
        return best;
    }

    // One move, done once the server has the drawing it caused; what else
    // that drawing sends comes in before the next move.
    bool Move(int x, int y)
    {
        XWarpPointer(Dpy, None, DefaultRootWindow(Dpy), 0, 0, 0, 0, x, y);
        XFlush(Dpy);
        if (!WaitDamage(std::chrono::seconds(5)))
            return false;
        XSync(Dpy, False);
        Drain();
        return true;
    }

    bool WaitDamage(Clock::duration within)
    {
        const Clock::time_point end = Clock::now() + within;
        pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
        for (;;) {
            while (XPending(Dpy)) {
                XEvent e;
                XNextEvent(Dpy, &e);
                if (e.type == DamageEvent + XDamageNotify)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return false;
            poll(&p, 1, static_cast<int>(left));
        }
    }

    void Drain()
    {
        while (XPending(Dpy)) {
            XEvent e;
            XNextEvent(Dpy, &e);
        }
    }

    std::string Display;
    ::Display* Dpy = nullptr;
    int DamageEvent = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <editor> <bare window> [rounds]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> commands[2] = {{argv[1]}, {argv[2], "--bars"}};
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
    const std::optional<std::string> display = StartXvfb();
    TMover mover;
    if (!display || !mover.Open(*display)) {
        std::fprintf(stderr, "no Xvfb with the DAMAGE extension\n");
        return 2;
    }

    std::vector<double> cpu[2], ratios;
    // One run of each first, to fill the caches; then in turns, each
    // taking the lead every other round.
    for (int round = -1; round < rounds; ++round) {
        double seconds[2] = {};
        for (int k = 0; k < 2; ++k) {
            const int which = (round & 1) ? 1 - k : k;
            const std::optional<double> s = mover.Measure(commands[which]);
            if (!s) {
                std::fprintf(stderr, "%s: the moves were not all drawn\n", commands[which][0].c_str());
                return 2;
            }
            std::fprintf(stderr, "%-6s round %2d: %.1f ms of CPU for %d moves\n", which == 0 ? "editor" : "bare",
                         round, *s * 1e3, Moves);
            seconds[which] = *s;
        }
        if (round >= 0) {
            cpu[0].push_back(seconds[0]);
            cpu[1].push_back(seconds[1]);
            ratios.push_back(seconds[0] / seconds[1]);
        }
    }
    const bool met = PrintRow("CPU per 1000 mouse moves, Xvfb, vs a bare window", Duration(Median(cpu[0])),
                              Duration(Median(cpu[1])), Median(ratios), 1.2);
    return met ? 0 : 1;
}
