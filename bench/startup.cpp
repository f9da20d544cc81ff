// Start-up seen from outside: on a private Xvfb, the editor and a bare Qt
// window of the same shape are started in turn, each timed from fork until
// the X server reports the first drawing into a window (Damage), with its
// peak RSS from the kernel once it is ended. Medians over interleaved runs.
//   zandrel-bench-startup <editor> <bare window> [runs]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "report.h"
#include "xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TSample {
    double FirstFrame;  // seconds
    double PeakRss;     // bytes
};

class TProbe {
public:
    bool Open(const std::string& display)
    {
        Display = display;
        Dpy = XOpenDisplay(display.c_str());
        int error = 0;
        return Dpy && XDamageQueryExtension(Dpy, &DamageEvent, &error);
    }

    // Starts `binary` and waits for its first drawing; nullopt when none
    // came within 10 s or the program could not run.
    std::optional<TSample> Measure(const std::string& binary)
    {
        const Window root = DefaultRootWindow(Dpy);
        // Damage on the root window reports drawing into any window on it.
        const Damage damage = XDamageCreate(Dpy, root, XDamageReportRawRectangles);
        XSync(Dpy, False);
        Drain();

        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("DISPLAY", Display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) {
            XDamageDestroy(Dpy, damage);
            return std::nullopt;
        }
        std::optional<double> frame = WaitDamage(start);
        // Let it settle, so that the peak of its start-up is in.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        XDamageDestroy(Dpy, damage);
        XSync(Dpy, False);
        Drain();
        if (!frame || (WIFEXITED(status) && WEXITSTATUS(status) == 127))
            return std::nullopt;
        return TSample{*frame, static_cast<double>(usage.ru_maxrss) * 1024.0};
    }

private:
    std::optional<double> WaitDamage(Clock::time_point start)
    {
        const Clock::time_point end = start + std::chrono::seconds(10);
        pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
        for (;;) {
            while (XPending(Dpy)) {
                XEvent e;
                XNextEvent(Dpy, &e);
                if (e.type == DamageEvent + XDamageNotify)
                    return std::chrono::duration<double>(Clock::now() - start).count();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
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
        std::fprintf(stderr, "usage: %s <editor> <bare window> [runs]\n", argv[0]);
        return 2;
    }
    const std::string editor = argv[1], bare = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 25;
    const std::optional<std::string> display = StartXvfb();
    TProbe probe;
    if (!display || !probe.Open(*display)) {
        std::fprintf(stderr, "no Xvfb with the DAMAGE extension\n");
        return 2;
    }

    std::vector<double> frames[2], rss[2];
    const std::string* binaries[2] = {&editor, &bare};
    // One run of each first, to fill the caches; then in turns, each
    // taking the lead every other round.
    for (int round = -1; round < runs; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int which = (round & 1) ? 1 - k : k;
            const std::optional<TSample> s = probe.Measure(*binaries[which]);
            if (!s) {
                std::fprintf(stderr, "%s: no painted frame\n", binaries[which]->c_str());
                return 2;
            }
            std::fprintf(stderr, "%-8s round %2d: first frame %.1f ms, peak RSS %.1f MiB\n",
                         which == 0 ? "editor" : "bare", round, s->FirstFrame * 1e3, s->PeakRss / 1048576.0);
            if (round >= 0) {
                frames[which].push_back(s->FirstFrame);
                rss[which].push_back(s->PeakRss);
            }
        }
    }

    const double frameE = Median(frames[0]), frameB = Median(frames[1]);
    const double rssE = Median(rss[0]), rssB = Median(rss[1]);
    bool met = PrintRow("start-up to the first painted frame", Duration(frameE), Duration(frameB), frameE / frameB, 1.10);
    met &= PrintRow("peak RSS at start-up", Mebibytes(rssE), Mebibytes(rssB), rssE / rssB, 1.10);
    return met ? 0 : 1;
}
