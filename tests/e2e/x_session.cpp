/*
 * Starts the child processes the end-to-end tests need and turns what they print or draw into
 * plain values. Run() forks a command and gathers its output, and the window, input and screenshot
 * functions build on it by calling xdotool, import and convert. They need a display, so
 * XServer::Start() comes first: it sets DISPLAY in this process, and the children inherit it. The
 * program under test goes through Process instead, which leaves it running and keeps its exit
 * status. Failures come back as empty values or a status of -1, not as exceptions thrown here.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll() takes a negative timeout as waiting for ever. Rounded down: 0.9 ms
// left gives 0, which callers take as time over.
int MillisecondsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The pointers borrow the strings of `argv`, which must stay alive and unchanged until the exec.
// The null at the end is how exec finds the last argument.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// Follows the shell's convention: an exit with 3 gives 3, a death by SIGKILL (9) gives 128 + 9 =
// 137.
int DecodeStatus(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// Gives only what was printed; the status is dropped, so a failed search looks like one that found
// nothing.
std::string Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv).Out;
}

std::vector<WindowId> ParseIds(const std::string& text)
{
    std::vector<WindowId> ids;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            ids.push_back(std::strtoul(line.c_str(), nullptr, 10));
    }
    return ids;
}

// xdotool matches names with an extended regular expression.
std::string AnchoredPattern(const std::string& name)
{
    // "a.b (1)" becomes "^a\.b \(1\)$", so that the name's own signs are not read as operators.
    std::string pattern = "^";
    for (char c : name) {
        if (std::strchr(".[]()*+?{}|^$\\", c))
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// ImageMagick's form, size before position: X 10, Y 20, Width 300, Height 200 give
// "300x200+10+20".
std::string Geometry(const Rect& r)
{
    return std::to_string(r.Width) + "x" + std::to_string(r.Height) + "+" + std::to_string(r.X) + "+" +
           std::to_string(r.Y);
}

}  // namespace

// Reads both streams in one poll loop: a child that fills one pipe while only the other is read
// would block for good. When a pipe or the fork fails, the result keeps its initial status of -1.
CommandResult Run(const std::vector<std::string>& argv, int timeoutMs)
{
    CommandResult result;
    int out[2];
    int err[2];
    if (pipe(out) != 0)
        return result;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        std::vector<char*> args = ArgvOf(argv);
        execvp(args[0], args.data());
        // Not exit(), which would flush the stdio buffers copied from the parent and run its exit
        // handlers. 127 is the shell's status for a command not found.
        _exit(127);
    }
    // The parent's write ends must go, or read() would never report the end of the output.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return result;
    }

    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        const int left = MillisecondsLeft(end);
        if (left == 0) {
            timedOut = true;
            break;
        }
        if (poll(fds, 2, left) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report POLLHUP without POLLIN; it still needs the
            // read that returns 0 and closes it below.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll() skips negative descriptors, so the other stream is then waited for alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds) {
        if (f.fd >= 0)
            close(f.fd);
    }
    // Before waitpid(), which would otherwise wait for the hanging command. A timeout gives -1 and
    // not the 137 of the kill.
    if (timedOut)
        kill(pid, SIGKILL);
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    result.Status = timedOut ? -1 : DecodeStatus(raw);
    return result;
}

bool XServer::Start(const std::string& screen, const std::vector<std::string>& extra)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    Pid = fork();
    if (Pid == 0) {
        // A test run that dies leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Only the read end is closed: the write end must survive the exec, as its number is
        // passed to -displayfd.
        close(fds[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // No reset when the program of one test has gone and the next one
        // connects.
        std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                         "-nolisten", "tcp", "-noreset"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<char*> args = ArgvOf(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    // With this copy closed, a server that dies early ends the read at once instead of using up
    // the 20 seconds.
    close(fds[1]);
    if (Pid < 0) {
        close(fds[0]);
        return false;
    }

    // Xvfb writes the display's number once it accepts clients.
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(20);
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, and only the newline says it is whole: "9" then "9\n" gives
    // display ":99".
    while (number.find('\n') == std::string::npos) {
        const int left = MillisecondsLeft(end);
        if (left == 0 || poll(&p, 1, left) <= 0)
            break;
        char chunk[64];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        Stop();
        return false;
    }
    number.erase(number.find('\n'));
    Name = ":" + number;
    setenv("DISPLAY", Name.c_str(), 1);
    return true;
}

// Can be called again at no cost: Pid is -1 after the first time, so the destructor may follow an
// explicit call. The server gets 5 seconds to end on SIGTERM before it is killed.
void XServer::Stop()
{
    if (Pid <= 0)
        return;
    kill(Pid, SIGTERM);
    int raw = 0;
    const bool gone = WaitUntil([&] { return waitpid(Pid, &raw, WNOHANG) == Pid; }, 5000, 20);
    if (!gone) {
        kill(Pid, SIGKILL);
        waitpid(Pid, &raw, 0);
    }
    Pid = -1;
    unsetenv("DISPLAY");
}

// True means only that the fork worked. A folder that cannot be entered shows later as status 126,
// a failed exec as 127. execv() does not search PATH, so argv[0] must be a path.
bool Process::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                    const std::string& workDir, const std::string& logPath)
{
    Status.reset();
    Pid = fork();
    if (Pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // As users run it: every signal at its default action, none blocked.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        // The signal mask outlives an exec, so the program would otherwise start with the one of
        // the test runner.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Opened before the chdir below, so a relative `logPath` counts from the test's own
        // folder.
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        std::vector<char*> args = ArgvOf(argv);
        execv(args[0], args.data());
        _exit(127);
    }
    return Pid > 0;
}

// Also reaps the child. waitpid() gives an ended child's status just once, so it is kept in Status
// for later calls.
bool Process::Running()
{
    if (Pid <= 0 || Status)
        return false;
    int raw = 0;
    if (waitpid(Pid, &raw, WNOHANG) == Pid) {
        Status = DecodeStatus(raw);
        return false;
    }
    return true;
}

// Empty when the time ran out, with the child left running, or at once when none was started.
std::optional<int> Process::WaitExit(int timeoutMs)
{
    WaitUntil([&] { return !Running(); }, timeoutMs, 20);
    return Status;
}

// The check by Running() keeps the signal from a process number already reaped, which the system
// may have given to another process.
void Process::Kill()
{
    if (!Running())
        return;
    kill(Pid, SIGKILL);
    int raw = 0;
    waitpid(Pid, &raw, 0);
    Status = DecodeStatus(raw);
}

std::string ToString(const Rgb& c)
{
    return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

bool Image::LoadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> Width >> Height >> maxValue;
    // Any failure sets the size back to 0, which is what Empty() looks at.
    if (!in || magic != "P6" || maxValue != 255 || Width <= 0 || Height <= 0) {
        Width = Height = 0;
        return false;
    }
    in.get();  // the one white space before the pixels
    Data.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3);
    in.read(reinterpret_cast<char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
    if (!in) {
        Width = Height = 0;
        return false;
    }
    return true;
}

Rgb Image::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return Black;
    // Rows from the top, three bytes a pixel: in an image 4 wide, (1, 2) starts at (2 * 4 + 1) * 3
    // = 27.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    return {Data[i], Data[i + 1], Data[i + 2]};
}

// Parts of `r` outside the image read as black, so they add to a count of Black.
int Image::Count(const Rect& r, const Rgb& c) const
{
    int n = 0;
    for (int y = r.Y; y < r.Y + r.Height; ++y) {
        for (int x = r.X; x < r.X + r.Width; ++x)
            n += At(x, y) == c;
    }
    return n;
}

// An empty `r` is always alike, and so are parts outside both images.
bool SameIn(const Image& a, const Image& b, const Rect& r)
{
    for (int y = r.Y; y < r.Y + r.Height; ++y) {
        for (int x = r.X; x < r.X + r.Width; ++x) {
            if (!(a.At(x, y) == b.At(x, y)))
                return false;
        }
    }
    return true;
}

namespace {

// A file of its own in /tmp while it lives.
struct TemporaryFile {
    // mkstemp() makes the file as well as its name; only the name is kept. Path stays empty on
    // failure, which users of it must check.
    TemporaryFile()
    {
        char pattern[] = "/tmp/zandrel-e2e-shot-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) {
            close(fd);
            Path = pattern;
        }
    }
    ~TemporaryFile()
    {
        if (!Path.empty())
            std::remove(Path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string Path;
};

}  // namespace

void SavePng(const Image& image, const std::string& pngPath, const Rect& crop)
{
    const TemporaryFile ppm;
    if (image.Empty() || ppm.Path.empty())
        return;
    {
        // The block closes the stream, so that all the pixels are on disk before convert reads
        // them.
        std::ofstream out(ppm.Path, std::ios::binary);
        out << "P6\n" << image.Width << " " << image.Height << "\n255\n";
        out.write(reinterpret_cast<const char*>(image.Data.data()), static_cast<std::streamsize>(image.Data.size()));
    }
    std::vector<std::string> convert{"convert", "ppm:" + ppm.Path};
    // +repage drops the offset that a crop otherwise leaves in the PNG.
    if (crop.Width > 0 && crop.Height > 0)
        convert.insert(convert.end(), {"-crop", Geometry(crop), "+repage"});
    convert.push_back(pngPath);
    Run(convert);
}

// The image is empty when the shot could not be taken. The depth of 8 gives the highest value of
// 255 that LoadPpm() asks for.
Image Screenshot(const std::string& pngPath, const Rect& crop)
{
    Image image;
    const TemporaryFile ppm;
    if (!ppm.Path.empty() && Run({"import", "-window", "root", "-depth", "8", "ppm:" + ppm.Path}).Status == 0)
        image.LoadPpm(ppm.Path);
    if (!pngPath.empty())
        SavePng(image, pngPath, crop);
    return image;
}

Image SettledScreen(const Rect& r, const Image& before, int timeoutMs)
{
    Image last, shot;
    WaitUntil(
        [&] {
            shot = Screenshot();
            // Takes two shots at least, as `last` starts empty. Without the test against `before`,
            // two equal shots taken before the program reacted would pass as settled.
            const bool settled = !shot.Empty() && !last.Empty() && SameIn(shot, last, r) &&
                                 (before.Empty() || !SameIn(shot, before, r));
            last = shot;
            return settled;
        },
        timeoutMs, 150);
    return shot;
}

std::vector<WindowId> FindWindows(const std::string& name)
{
    std::vector<WindowId> found;
    // The pattern also matches in other cases: keep the exact names only.
    for (WindowId w : ParseIds(Xdotool({"search", "--onlyvisible", "--name", AnchoredPattern(name)}))) {
        if (WindowName(w) == name)
            found.push_back(w);
    }
    return found;
}

std::optional<WindowId> WaitWindow(const std::string& name, int timeoutMs)
{
    std::optional<WindowId> window;
    WaitUntil(
        [&] {
            const std::vector<WindowId> found = FindWindows(name);
            if (!found.empty())
                window = found.front();
            return window.has_value();
        },
        timeoutMs, 100);
    return window;
}

bool WaitWindowGone(const std::string& name, int timeoutMs)
{
    return WaitUntil([&] { return FindWindows(name).empty(); }, timeoutMs, 100);
}

std::vector<WindowId> MappedWindows()
{
    return ParseIds(Xdotool({"search", "--onlyvisible", "--name", ""}));
}

std::string WindowName(WindowId w)
{
    std::string name = Xdotool({"getwindowname", std::to_string(w)});
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

Rect WindowGeometry(WindowId w)
{
    return ClientGeometry(w);
}

// --sync waits for the focus to change, so that a Key() right after reaches this window.
void Focus(WindowId w)
{
    Xdotool({"windowfocus", "--sync", std::to_string(w)});
}

void Key(const std::string& keys)
{
    // Split at white space: "Down Down Return" is three presses in turn, "alt+f" one chord.
    std::vector<std::string> args{"key", "--delay", "30"};
    std::istringstream in(keys);
    for (std::string key; in >> key;)
        args.push_back(key);
    Xdotool(args);
}

void Type(const std::string& text)
{
    // One argument, so spaces are typed, unlike in Key().
    Xdotool({"type", "--delay", "20", text});
}

void Minimize(WindowId w)
{
    Xdotool({"windowminimize", std::to_string(w)});
}

void Activate(WindowId w)
{
    Xdotool({"windowactivate", std::to_string(w)});
}

void MoveMouse(WindowId w, int x, int y)
{
    Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y)});
}

void Click(WindowId w, int x, int y)
{
    // One xdotool run moves and then presses button 1, the left one.
    Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y), "click", "1"});
}

}  // namespace e2e
