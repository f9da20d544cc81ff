// One table of file cases, each run against both programs as users run
// them: the editor's file calls (_lcreat/_lwrite/_lclose, _lopen/_lread,
// through editor_calls) and zandrel-tool (generate -o, info). Both go
// through the one file policy, so each row expects the same of both,
// except where the two modes differ by design: the command line waits for
// the other end of a FIFO, a pipe or a terminal, the editor never does.
//
// Rows that need another user's file run as root only; the rows about a
// user's rights run as nobody under root, and as the user otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dead_process.h"
#include "text/messages.h"
#include "spawn_as_user.h"
#include "temp_folder.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

// The setpriv and setfacl commands below spell the same id as text, so a change here has to be
// made there too.
constexpr uid_t Nobody = 65534;

// The second test parameter: it picks the command line, the parser for its output and which of a
// row's two Expect values applies.
enum class Program { Editor, Tool };

// The result ends up in a test name through CaseName, where GoogleTest accepts letters, digits and
// underscores.
const char* NameOf(Program p)
{
    return p == Program::Editor ? "Editor" : "Tool";
}

// Goes by the effective id. It decides whether rows with another user's file run, whether commands
// get a setpriv prefix and whether the programs are copied for nobody.
bool Root()
{
    return geteuid() == 0;
}

// Polls every 2 ms on the steady clock, which a change of the wall clock does not move. The
// predicate runs before the deadline is looked at, so it is tried at least once, and it is not
// called again after returning true. That matters because some predicates act: Wait's reaps the
// child and Drain's consumes input.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Also used on /proc entries, whose content changes from one call to the next, so a caller takes
// one copy and parses that.
std::string Text(const std::string& path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// What both programs write: the tool's saw, made once; the editor's calls
// save the same bytes. A second image for saves in a row. The folder also
// holds copies of both programs for the rows run as nobody, who may not
// reach the build tree (a checkout in /root): Tool and EditorCalls, or
// empty with the reason in Unreachable.
struct Images {
    TempFolder Folder;
    std::string First, Second;
    Bytes FirstBytes, SecondBytes;
    std::string Tool, EditorCalls, Unreachable;
};
// Filled by Environment::SetUp, which runs after GoogleTest has built the table. The rows may
// therefore use it inside their Setup, Release and Check functions, which run later, but not in
// values computed while Rows() builds its list.
Images* Made = nullptr;

// A program started as a user starts it: every signal that ends a program
// at its default action, nothing blocked, its output into files.
class Child {
public:
    Child() = default;
    // A process is still there when a failed ASSERT left the test early. Killing and reaping it
    // keeps it from writing on into the row's folder. Pid is -1 after Wait, so an id the system
    // may have given to another process is not signalled.
    ~Child()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    // Two copies would both kill and reap the same process.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // argv comes by value because args points into its strings, which must be writable and stay
    // put until the spawn has returned.
    bool Start(std::vector<std::string> argv, const std::string& logs)
    {
        OutPath = logs + "/out";
        ErrPath = logs + "/err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is at its end from the start, so no program can wait on the terminal that
        // runs the tests.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Truncating drops the output of an earlier run in the same logs folder. KillAtRandom
        // relies on it when it waits for Out to become non-empty in each round.
        posix_spawn_file_actions_addopen(&actions, 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        InitAsUsersRunIt(attributes);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        // The null pointer is how posix_spawnp finds the end of the arguments.
        args.push_back(nullptr);
        // The p variant searches PATH, which the prlimit, setpriv and strace prefixes need. It
        // returns the error number instead of setting errno.
        const int r = posix_spawnp(&Pid, args[0], &actions, &attributes, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // The content of Pid is unspecified after a failed spawn, and the destructor would signal
        // whatever number stood there.
        if (r != 0)
            Pid = -1;
        return r == 0;
    }

    // The exit status, 128 + n for a death by signal n; nothing when it is
    // still running then (it is killed).
    std::optional<int> Wait(int timeoutMs = 60000)
    {
        int status = 0;
        // With WNOHANG, waitpid gives 0 while the child runs and its id once it is reaped; status
        // is filled in that second case.
        const bool ended = WaitUntil([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, timeoutMs);
        if (!ended) {
            // SIGKILL cannot be caught or ignored, so the blocking waitpid that follows comes back
            // and leaves no zombie.
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        // From here on Id() gives -1, so a caller that needs the process id afterwards must take
        // it before calling Wait, as KillAtRandom does.
        Pid = -1;
        if (!ended)
            return std::nullopt;
        // This is the shells' convention: SIGINT (2) gives 130 and SIGKILL (9) gives 137.
        // ToolOutcome and EditorOutcome take the 128 off again.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Sleeping in system call `number`: waiting for the other end.
    bool WaitsIn(long number)
    {
        return WaitUntil([&] {
            const std::string stat = Text("/proc/" + std::to_string(Pid) + "/stat");
            // The command name stands in parentheses and may itself hold spaces or parentheses, so
            // fields are found from the last one. The state letter is two characters further on,
            // and S means an interruptible sleep.
            const size_t paren = stat.rfind(')');
            if (paren == std::string::npos || stat.compare(paren + 2, 1, "S") != 0)
                return false;
            // The file begins with the number of the call a blocked process is in, but holds the
            // word "running" for one that is not blocked. atol would turn that word into 0, which
            // is the number of read on x86-64, so the first character must be a digit.
            const std::string call = Text("/proc/" + std::to_string(Pid) + "/syscall");
            return !call.empty() && std::isdigit(static_cast<unsigned char>(call[0])) &&
                   std::atol(call.c_str()) == number;
        });
    }

    pid_t Id() const { return Pid; }
    std::string Out() const { return Text(OutPath); }
    std::string Err() const { return Text(ErrPath); }

private:
    // -1 means there is nothing to signal or reap: before Start, after a failed one and after
    // Wait.
    pid_t Pid = -1;
    std::string OutPath, ErrPath;
};

// What a run came to, in terms both programs share.
enum class Is { Done, Refused, Failed, Waits, Ended };

// Compared with an Outcome by way of Describe, so that a mismatch is reported in words rather than
// numbers.
struct Expect {
    Is What;
    int Code = 0;  // the errno of a refusal or failure; the signal that ended it
};

// The defaults are values no good run yields: a "done" whose output named no size keeps Count at
// -1 and fails the count check of an open.
struct Outcome {
    Is What = Is::Failed;
    int Code = -1;
    long Count = -1;  // bytes read (info's size)
    std::string Said;
};

// A code's name where the system knows one, else its number: an outcome
// nobody expected must be reported, never crash the report.
std::string Named(const char* name, const char* kind, int code)
{
    // The lookups return null for a number they do not know, and building a std::string from null
    // is undefined behaviour. A code of -1 comes out as "errno -1".
    return name ? std::string(name) : std::string(kind) + " " + std::to_string(code);
}

// Comparing the texts makes Code count just where it has a meaning: Done with code -1 and Done
// with code 0 are both "done", while EACCES gives "refused, EACCES". SaveWhileFlipped compares
// these strings literally, so a change of wording has to reach it as well.
std::string Describe(const Expect& e)
{
    switch (e.What) {
    case Is::Done: return "done";
    case Is::Refused: return "refused, " + Named(strerrorname_np(e.Code), "errno", e.Code);
    case Is::Failed: return "failed, " + Named(strerrorname_np(e.Code), "errno", e.Code);
    case Is::Waits: return "waits, then done";
    // sigabbrev_np leaves out the SIG prefix, so SIGINT reads "ended by INT". An ordinary exit
    // status arrives here as zero or negative: status 2 reads "ended by status -2" and cannot be
    // taken for signal 2.
    case Is::Ended: return "ended by " + Named(e.Code > 0 ? sigabbrev_np(e.Code) : nullptr, "status", e.Code);
    }
    return "?";
}

// The errno whose text the tool gave, in its language.
int ErrnoOf(const std::string& reason)
{
    // ENOENT whose folder is what is missing, named as such.
    if (reason == "dossier introuvable")
        return ENOENT;
    // Runs the message function backwards by trying each number, the lowest winning if two share a
    // text. A reason that matches none gives -1, which equals no expected errno.
    for (int e = 1; e < 200; ++e) {
        if (tool::SystemReason(e) == reason)
            return e;
    }
    return -1;
}

// Exit status 0 is done, and status 2 together with one of the known phrases is a refusal or a
// failure. Everything else counts as Ended, so an unforeseen message or status cannot pass for an
// expected errno.
Outcome ToolOutcome(int status, const std::string& out, const std::string& err)
{
    Outcome o;
    o.Said = err;
    if (status == 0) {
        o.What = Is::Done;
        std::smatch size;
        // "Taille : 2048 octets" gives 2048, and the pattern stops at "octet" to take the singular
        // too. Without a match Count stays -1, which matters to the rows that open a file.
        if (std::regex_search(out, size, std::regex("Taille : (\\d+) octet")))
            o.Count = std::stol(size[1]);
        return o;
    }
    // Each phrase includes its opening parenthesis, so the reason starts right where the phrase
    // ends.
    static const std::pair<const char*, Is> kinds[] = {
        {"impossible de créer le fichier (", Is::Refused},
        {"impossible d'ouvrir le fichier (", Is::Refused},
        {"erreur lors de l'écriture dans le fichier (", Is::Failed},
        {"erreur lors de la lecture du fichier (", Is::Failed},
    };
    for (const auto& [text, kind] : kinds) {
        const size_t at = err.find(text);
        // The status is part of the test: a program that printed such a message and then died by a
        // signal is still reported as Ended.
        if (status != 2 || at == std::string::npos)
            continue;
        const size_t from = at + std::strlen(text);
        o.What = kind;
        // The reason runs up to a parenthesis at the end of a line, so a closing parenthesis
        // inside the reason would be kept.
        o.Code = ErrnoOf(err.substr(from, err.find(")\n", from) - from));
        return o;
    }
    o.What = Is::Ended;
    // 143 becomes 15, SIGTERM, while exit status 1 becomes -1. The sign keeps the two kinds apart
    // for Describe.
    o.Code = status > 128 ? status - 128 : -status;
    return o;
}

// editor_calls exits with 0 after a refused or failed save or open as well and says so in its one
// line, so a nonzero status means that it gave no such report. "refused 13" becomes Refused with
// code 13, EACCES.
Outcome EditorOutcome(int status, const std::string& out)
{
    Outcome o;
    o.Said = out;
    char what[16] = {};
    long value = 0;
    // The width of 15 leaves room for the terminating zero in what. Both fields must be read, so
    // empty or cut output is not taken for a result.
    if (status != 0 || std::sscanf(out.c_str(), "%15s %ld", what, &value) != 2) {
        o.What = Is::Ended;
        o.Code = status > 128 ? status - 128 : -status;
        return o;
    }
    const std::string w = what;
    o.What = w == "done" ? Is::Done : w == "refused" ? Is::Refused : Is::Failed;
    if (o.What == Is::Done)
        o.Count = value;
    else
        o.Code = static_cast<int>(value);
    return o;
}

// Picks the test method in InBothPrograms. The AtRandom acts stop a save by the clock; the
// WhileNamed and SignalInPlace ones hold it at a known system call with strace first.
enum class Act { Save, Open, KillAtRandom, KillWhileNamed, SignalWhileNamed, KillInPlaceAtRandom, SignalInPlace, SaveWhileFlipped };
// Unprivileged becomes nobody when the tests run as root and stays the current user otherwise.
// OtherUser needs root and is skipped without it.
enum class Who { Self, Unprivileged, OtherUser };

// A row's folder and what it holds. Each row gets a fresh one.
struct Scene {
    TempFolder Folder;
    std::string Target;
    Bytes Old;                        // the target's bytes before, when it is a file
    // Compared after sorting, so the order is free. Left empty, it demands an empty folder, which
    // is how NewFilePastTheLimit shows that a failed save leaves nothing behind.
    std::vector<std::string> After;   // the folder's names afterwards
    // The destructor closes those that are not negative, so a row that closes one itself must set
    // it back to -1, as PipeInput does.
    int Keep[2] = {-1, -1};           // ends the row holds: a FIFO's, a pipe's, a terminal's
    struct stat Before {};
    Bytes Got;                        // what came out at the other end
    long Count = 2048;                // the bytes an open reads
    std::string Attributes;           // the target's extended attributes before
    std::string Logs;
    // A terminal that sends a byte every half second, to Keep[0], until Stop.
    std::thread Trickle;
    // Atomic, like Sent, because the Trickle thread and the test use both at the same time.
    std::atomic<bool> Stop{false};
    std::atomic<long> Sent{0};

    // The logs lie outside Folder, so they do not show up among the names compared with After, and
    // a folder closed by its row does not get in their way. If mkdtemp fails, Logs stays empty and
    // SetUp stops the test.
    Scene()
    {
        char pattern[] = "/tmp/zandrel-logs-XXXXXX";
        if (mkdtemp(pattern))
            Logs = pattern;
    }
    // The order matters: Stop is set before the join, or the thread would run on, and the join
    // comes before the closes, because the thread writes to Keep[0] and the number of a closed
    // descriptor can be given to another file.
    ~Scene()
    {
        Stop = true;
        if (Trickle.joinable())
            Trickle.join();
        for (const int fd : Keep) {
            if (fd >= 0)
                close(fd);
        }
        // Folders a row closed must open again to be removed.
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder.Path, ec)) {
            // chmod follows links, so a link to a folder is left out, since its target may lie
            // elsewhere. The body runs before the iterator descends, so a closed subfolder is open
            // by the time it is read.
            if (entry.is_directory(ec) && !entry.is_symlink(ec))
                chmod(entry.path().c_str(), 0700);
        }
        chmod(Folder.Path.c_str(), 0700);
        std::filesystem::remove_all(Logs, ec);
    }
    std::string operator/(const std::string& name) const { return Folder / name; }
    // The mode is set after the write and by chmod. A umask of 022 would turn 0666 into 0644 at
    // creation, and a file already at 0444 could not be written by an ordinary user.
    void File(const std::string& name, const Bytes& bytes, mode_t mode)
    {
        WriteBytes(Folder / name, bytes);
        chmod((Folder / name).c_str(), mode);
    }
    // Sets the mode of the folder itself. Rows that close it with 0555 call this after placing
    // their files, since an unprivileged user could add none later.
    void Open(mode_t mode) const { chmod(Folder.Path.c_str(), mode); }
};

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The i >> 8 term keeps the bytes from repeating every 256, so a block written at the wrong place
// shows. With seed 1 the bytes begin 1, 8, 15, and byte 256 is 2, not 1. Each seed gives different
// content.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// A terminal: Keep[0] its master, Keep[1] its slave, whose name is the target.
void Terminal(Scene& s, bool raw)
{
    // O_NOCTTY keeps this from becoming the test's controlling terminal, and O_CLOEXEC keeps the
    // program from inheriting the master.
    s.Keep[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(s.Keep[0], 0);
    ASSERT_EQ(grantpt(s.Keep[0]), 0);
    ASSERT_EQ(unlockpt(s.Keep[0]), 0);
    s.Target = ptsname(s.Keep[0]);
    // The test holds the slave open too, so the master does not see a hang-up when the program
    // closes its own, and the rows have a descriptor for tcflow.
    s.Keep[1] = open(s.Target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(s.Keep[1], 0);
    // Raw mode turns off output processing such as a carriage return added before a newline, so
    // image bytes reach the master unchanged. The reading rows keep line mode, in which Ctrl+D
    // ends the input.
    if (raw) {
        termios t;
        tcgetattr(s.Keep[1], &t);
        cfmakeraw(&t);
        tcsetattr(s.Keep[1], TCSANOW, &t);
    }
}

// Everything at hand on the master's side of a terminal.
Bytes Drain(int master, size_t want)
{
    // A read that brings nothing or fails is simply tried again, as a nonblocking FIFO gives both.
    // The result can be shorter than want after the timeout, or longer if one read brought more;
    // the caller's comparison shows either.
    Bytes got;
    WaitUntil(
        [&] {
            unsigned char chunk[4096];
            const ssize_t n = read(master, chunk, sizeof chunk);
            if (n > 0)
                got.insert(got.end(), chunk, chunk + n);
            return got.size() >= want;
        },
        10000);
    return got;
}

// An error gives an empty string, so a link that was replaced by a plain file fails the caller's
// comparison instead of throwing.
std::string ReadLink(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

// The table fills these members by position, so their order is part of its syntax. A new member
// belongs at the end with a default, or the existing rows would shift.
struct Row {
    const char* Id;    // the test's name
    const char* Case;  // what the report calls it
    Act What;
    Who As;
    bool Limited;  // a file-size limit of 512 bytes, as `ulimit -f 1` sets
    std::function<void(Scene&)> Setup;
    Expect Editor, Tool;
    long WaitsIn = -1;  // Waits: the system call it waits in
    // Called once the program is seen waiting, and it has to let the program finish. SaveOrOpen
    // calls it without a test for null, so a row that expects Waits from either program must
    // supply it.
    std::function<void(Scene&)> Release = nullptr;
    // Called at the end of SaveOrOpen; the acts that kill or interrupt a save do not use it.
    std::function<void(Scene&, Program)> Check = nullptr;
    int Signal = 0;  // SignalWhileNamed, SignalInPlace
};

const Expect Done{Is::Done};
Expect Refused(int e) { return {Is::Refused, e}; }
Expect Failed(int e) { return {Is::Failed, e}; }
const Expect Waits{Is::Waits};
Expect Ended(int sig) { return {Is::Ended, sig}; }

// A command's standard output, as a shell's $(...) gives it.
std::string Output(const std::string& command)
{
    // A command that cannot be started gives an empty string, and the exit status is not looked
    // at. Attributes therefore sends the error output into the text, where a failed assertion
    // shows it.
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
            out.append(chunk, n);
        pclose(p);
    }
    return out;
}

// Every extended attribute (an ACL among them), as getfattr shows them.
std::string Attributes(const std::string& path)
{
    // "-m -" takes in every name, where getfattr by default shows those under user. alone, and -d
    // adds the values. The output also names the file, so two results can be compared for the same
    // path only.
    return Output("getfattr --absolute-names -d -m - '" + path + "' 2>&1");
}

// Each byte pushed to the reader at once by the end-of-input key after it,
// as a line is.
void Trickle(Scene& s)
{
    Terminal(s, false);
    s.Trickle = std::thread([&s] {
        while (!s.Stop) {
            // Counted once both bytes were taken, because Sent later becomes the number of bytes
            // the program is expected to have read.
            if (write(s.Keep[0], "z\x04", 2) == 2)
                ++s.Sent;
            // Fifty naps of 10 ms make the half second and let the thread notice Stop soon, so the
            // join is short.
            for (int i = 0; i < 50 && !s.Stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

// The file may be written but its folder may not, so an unprivileged save cannot put a new file
// beside it and rename that over it. Of the 5000 old bytes, 2952 lie beyond a 2048-byte image: the
// tail that the truncation must remove.
void InPlaceOver5000Bytes(Scene& s, uint8_t seed)
{
    s.Old = Pattern(5000, seed);
    s.File("old.bin", s.Old, 0666);
    s.Target = s / "old.bin";
    s.Open(0555);
    s.After = {"old.bin"};
}

void ExpectMode(const std::string& path, mode_t mode)
{
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type and keeps the setuid, setgid and sticky bits along with the
    // permissions.
    EXPECT_EQ(st.st_mode & 07777, mode);
}

const std::vector<Row>& Rows()
{
    // Built on the first call and not changed afterwards, so the references the fixtures hold stay
    // valid. A row's position is its test parameter and also feeds the seed in KillAtRandom, so
    // moving a row changes its random delays.
    static const std::vector<Row> rows = {
        // --- writing a file --------------------------------------------------
        {"NewFile", "a new file (umask 022)", Act::Save, Who::Self, false,
         [](Scene& s) {
             // The 0644 checked below is what the umask of 022, set by Environment, leaves of
             // 0666.
             s.Target = s / "new.bin";
             s.After = {"new.bin"};
         },
         Done, Done, -1, nullptr, [](Scene& s, Program) { ExpectMode(s.Target, 0644); }},
        {"OverAFile", "over a file of 5000 bytes, mode 0640", Act::Save, Who::Self, false,
         [](Scene& s) {
             // The old file is longer than the image, so a tail left over would show. Its mode
             // differs from the 0644 of a new file, so the check proves that the old mode was
             // carried over.
             s.Old = Pattern(5000, 1);
             s.File("old.bin", s.Old, 0640);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Done, Done, -1, nullptr, [](Scene& s, Program) { ExpectMode(s.Target, 0640); }},
        {"AnotherUsersFile", "root's 0666 file in a 0777 folder, written by nobody", Act::Save, Who::OtherUser,
         false,
         [](Scene& s) {
             // In a 0777 folder nobody could replace root's file with one of its own. The check
             // below demands that the new content still belongs to root.
             s.Open(0777);
             s.Old = Pattern(3000, 2);
             s.File("old.bin", s.Old, 0666);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Done, Done, -1, nullptr,
         [](Scene& s, Program) {
             struct stat st;
             ASSERT_EQ(stat(s.Target.c_str(), &st), 0);
             EXPECT_EQ(st.st_uid, 0u) << "the owner stays root";
             EXPECT_EQ(st.st_gid, 0u);
             EXPECT_EQ(st.st_mode & 07777, 0666u);
         }},
        {"FolderClosedToTheWriter", "a writable file (5000 bytes) in a folder its writer may not write",
         Act::Save, Who::Unprivileged, false,
         [](Scene& s) {
             s.Old = Pattern(5000, 3);
             s.File("old.bin", s.Old, 0666);
             s.Target = s / "old.bin";
             // Taken before the save: the same inode number afterwards shows that this very file
             // was rewritten, not replaced by another of the same name.
             stat(s.Target.c_str(), &s.Before);
             s.Open(0555);
             s.After = {"old.bin"};
         },
         Done, Done, -1, nullptr,
         [](Scene& s, Program) {
             struct stat st;
             ASSERT_EQ(stat(s.Target.c_str(), &st), 0);
             EXPECT_EQ(st.st_ino, s.Before.st_ino) << "written in place";
         }},
        {"FolderClosedPastTheLimit", "the same past a file-size limit of 512 bytes", Act::Save,
         Who::Unprivileged, true,
         [](Scene& s) {
             // Old is set, so SaveOrOpen compares the content after the failure: even the first
             // 512 bytes, which the limit would allow, must be as before.
             s.Old = Pattern(5000, 4);
             s.File("old.bin", s.Old, 0666);
             s.Target = s / "old.bin";
             s.Open(0555);
             s.After = {"old.bin"};
         },
         Failed(EFBIG), Failed(EFBIG)},
        {"NewFilePastTheLimit", "a new file past a file-size limit of 512 bytes", Act::Save, Who::Self, true,
         [](Scene& s) { s.Target = s / "new.bin"; }, Failed(EFBIG), Failed(EFBIG)},
        {"OverAFilePastTheLimit", "over a file past a file-size limit of 512 bytes", Act::Save, Who::Self, true,
         [](Scene& s) {
             s.Old = Pattern(3000, 5);
             s.File("old.bin", s.Old, 0644);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Failed(EFBIG), Failed(EFBIG)},
        {"ReadOnlyFile", "a read-only file (0444) in a folder its writer may write", Act::Save, Who::Unprivileged,
         false,
         [](Scene& s) {
             // The folder lets anyone replace the file by a rename in spite of its 0444, so the
             // refusal has to come from respect for the file's own mode.
             s.Open(0777);
             s.Old = Pattern(100, 6);
             s.File("locked.bin", s.Old, 0444);
             s.Target = s / "locked.bin";
             s.After = {"locked.bin"};
         },
         Refused(EACCES), Refused(EACCES)},
        {"NewFileInAClosedFolder", "a new file in a folder its writer may not write", Act::Save,
         Who::Unprivileged, false,
         [](Scene& s) {
             s.Target = s / "new.bin";
             s.Open(0555);
         },
         Refused(EACCES), Refused(EACCES)},
        {"ThroughALink", "through a symbolic link", Act::Save, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_directory(s / "real");
             s.Old = Pattern(3000, 7);
             WriteBytes(s / "real/data.bin", s.Old);
             // A relative link is resolved from the folder that holds it, not from the program's
             // working directory.
             std::filesystem::create_symlink("real/data.bin", s / "link.bin");
             s.Target = s / "link.bin";
             s.After = {"link.bin", "real"};
         },
         Done, Done, -1, nullptr,
         [](Scene& s, Program) {
             EXPECT_EQ(ReadLink(s.Target), "real/data.bin") << "the link stays";
             // The single entry is the data file itself, so no temporary file may stay behind
             // where the link leads.
             EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s / "real"), {}), 1);
         }},
        {"ThroughADanglingLink", "through a symbolic link to a file not there yet", Act::Save, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_directory(s / "real");
             std::filesystem::create_symlink("real/new.bin", s / "dangling.bin");
             s.Target = s / "dangling.bin";
             s.After = {"dangling.bin", "real"};
         },
         Done, Done, -1, nullptr,
         [](Scene& s, Program) {
             EXPECT_EQ(ReadLink(s.Target), "real/new.bin");
             EXPECT_EQ(ReadBytes(s / "real/new.bin"), Made->FirstBytes);
         }},
        {"ThroughADanglingLinkPastTheLimit", "through a link to a file not there yet, past a file-size limit",
         Act::Save, Who::Self, true,
         [](Scene& s) {
             std::filesystem::create_directory(s / "real");
             std::filesystem::create_symlink("real/new.bin", s / "dangling.bin");
             s.Target = s / "dangling.bin";
             s.After = {"dangling.bin", "real"};
         },
         Failed(EFBIG), Failed(EFBIG), -1, nullptr,
         [](Scene& s, Program) {
             EXPECT_EQ(ReadLink(s.Target), "real/new.bin");
             EXPECT_TRUE(std::filesystem::is_empty(s / "real")) << "nothing made where the link points";
         }},
        {"LinkLoop", "a symbolic link loop a -> b -> a", Act::Save, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_symlink("b", s / "a");
             std::filesystem::create_symlink("a", s / "b");
             s.Target = s / "a";
             s.After = {"a", "b"};
         },
         Refused(ELOOP), Refused(ELOOP), -1, nullptr,
         [](Scene& s, Program) {
             EXPECT_EQ(ReadLink(s / "a"), "b");
             EXPECT_EQ(ReadLink(s / "b"), "a");
         }},
        {"SelfLink", "a symbolic link to itself", Act::Save, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_symlink("self", s / "self");
             s.Target = s / "self";
             s.After = {"self"};
         },
         Refused(ELOOP), Refused(ELOOP), -1, nullptr,
         [](Scene& s, Program) { EXPECT_EQ(ReadLink(s / "self"), "self"); }},
        {"LongLinkChain", "a chain of 45 symbolic links", Act::Save, Who::Self, false,
         [](Scene& s) {
             // Linux follows at most 40 links in one lookup, so this chain is refused with ELOOP
             // although it is no loop. It runs from c0 to c44, and c44 points to c45, which does
             // not exist.
             for (int i = 0; i < 45; ++i) {
                 const std::string name = "c" + std::to_string(i);
                 std::filesystem::create_symlink("c" + std::to_string(i + 1), s / name);
                 s.After.push_back(name);
             }
             s.Target = s / "c0";
         },
         Refused(ELOOP), Refused(ELOOP), -1, nullptr,
         [](Scene& s, Program) { EXPECT_EQ(ReadLink(s / "c44"), "c45"); }},
        {"MissingFolder", "in a folder that does not exist", Act::Save, Who::Self, false,
         [](Scene& s) { s.Target = s / "no/such/x.bin"; }, Refused(ENOENT), Refused(ENOENT)},
        {"AFolder", "a folder", Act::Save, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_directory(s / "sub");
             s.Target = s / "sub";
             s.After = {"sub"};
         },
         Refused(EISDIR), Refused(EISDIR)},
        {"LeftBehindByWritersGone",
         "beside temporary files no writer holds (pids gone and running) and one a live writer holds (its name a "
         "pid gone)",
         Act::Save, Who::Self, false,
         [](Scene& s) {
             s.Old = Pattern(2048, 8);
             s.File("old.bin", s.Old, 0644);
             // After lists neither file ending in abcdefgh, so the save must remove both, the one
             // whose pid is gone and the one that carries the pid of process 1, which runs. The
             // held file has to stay although it bears the same dead pid as the first: the lock
             // decides, not the number.
             const std::string dead = std::to_string(DeadProcess());
             s.File(".zandrel-" + dead + "-abcdefgh", Pattern(2048, 9), 0600);
             s.File(".zandrel-1-abcdefgh", Pattern(2048, 9), 0600);
             const std::string held = ".zandrel-" + dead + "-heldzzzz";
             s.File(held, Pattern(2048, 9), 0600);
             s.Keep[0] = open((s / held).c_str(), O_RDWR | O_CLOEXEC);
             // Zero for start and length means the whole file however long it grows, and open file
             // description locks require l_pid to be zero.
             struct flock whole {};
             whole.l_type = F_WRLCK;
             // This kind of lock belongs to the open descriptor, so it lasts until ~Scene closes
             // Keep[0]. A classic process lock would vanish as soon as the test closed any other
             // descriptor of the same file.
             ASSERT_EQ(fcntl(s.Keep[0], F_OFD_SETLK, &whole), 0);
             s.Target = s / "old.bin";
             s.After = {"old.bin", held};
         },
         Done, Done},
        {"KeepsAttributes", "over a file with an extended attribute (user.note) and an ACL", Act::Save, Who::Self,
         false,
         [](Scene& s) {
             s.Old = Pattern(3000, 15);
             s.File("old.bin", s.Old, 0640);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
             stat(s.Target.c_str(), &s.Before);
             if (std::system(("setfattr -n user.note -v 'gravée le 3' '" + s.Target + "' && setfacl -m u:65534:rw '" +
                              s.Target + "'")
                                 .c_str()) != 0)
                 GTEST_SKIP() << "this file system keeps no user attribute or ACL: " << Attributes(s.Target);
             // Taken once both are set, as the text the save must reproduce. The asserts below
             // make sure that it really holds the note and the ACL, or two texts lacking them
             // would compare equal.
             s.Attributes = Attributes(s.Target);
             ASSERT_NE(s.Attributes.find("user.note"), std::string::npos) << s.Attributes;
             ASSERT_NE(s.Attributes.find("system.posix_acl_access"), std::string::npos) << s.Attributes;
         },
         Done, Done, -1, nullptr,
         [](Scene& s, Program) {
             struct stat st;
             ASSERT_EQ(stat(s.Target.c_str(), &st), 0);
             // A new inode shows that the attributes had to be carried over to another file;
             // writing in place would have kept them without any copying.
             EXPECT_NE(st.st_ino, s.Before.st_ino) << "replaced";
             EXPECT_EQ(Attributes(s.Target), s.Attributes);
         }},
        {"DevNull", "/dev/null", Act::Save, Who::Self, false, [](Scene& s) { s.Target = "/dev/null"; }, Done,
         Done, -1, nullptr,
         [](Scene&, Program) {
             struct stat st;
             ASSERT_EQ(stat("/dev/null", &st), 0);
             // For root, a save that renames a new file over its target would turn the device into
             // a regular file.
             EXPECT_TRUE(S_ISCHR(st.st_mode));
         }},
        {"FifoWithAReader", "a FIFO with a reader", Act::Save, Who::Self, false,
         [](Scene& s) {
             s.Target = s / "pipe";
             mkfifo(s.Target.c_str(), 0600);
             // A nonblocking open for reading succeeds without a writer, so the reader is there
             // before the program starts. The 2048 bytes fit in the pipe's buffer, which lets the
             // save finish before Drain reads them.
             s.Keep[0] = open(s.Target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             s.After = {"pipe"};
         },
         Done, Done, -1, nullptr,
         [](Scene& s, Program) { EXPECT_EQ(Drain(s.Keep[0], 2048), Made->FirstBytes); }},
        {"FifoWithoutAReader", "a FIFO without a reader", Act::Save, Who::Self, false,
         [](Scene& s) {
             s.Target = s / "pipe";
             mkfifo(s.Target.c_str(), 0600);
             // A nonblocking open for writing fails with ENXIO when nobody reads, which is the
             // editor's expected refusal; a blocking one sleeps in openat, where the tool is
             // expected.
             s.After = {"pipe"};
         },
         Refused(ENXIO), Waits, SYS_openat,
         [](Scene& s) {
             // Opening this end ends the tool's wait. Reading goes on until 0, which comes when
             // the tool has closed its end, so Got holds all it wrote.
             s.Keep[0] = open(s.Target.c_str(), O_RDONLY | O_CLOEXEC);
             unsigned char chunk[4096];
             ssize_t n;
             while ((n = read(s.Keep[0], chunk, sizeof chunk)) > 0)
                 s.Got.insert(s.Got.end(), chunk, chunk + n);
         },
         [](Scene& s, Program p) {
             // The release step is not run for the editor, which was refused, so there is nothing
             // in Got to compare.
             if (p == Program::Tool) {
                 EXPECT_EQ(s.Got, Made->FirstBytes);
             }
         }},
        {"StoppedTerminal", "a terminal whose output is stopped", Act::Save, Who::Self, false,
         [](Scene& s) {
             Terminal(s, true);
             // Suspends output on the terminal, so a write to it blocks or, without blocking,
             // gives EAGAIN. The release step resumes it, and that must happen before Drain can
             // find the bytes.
             tcflow(s.Keep[1], TCOOFF);
         },
         Failed(EAGAIN), Waits, SYS_write, [](Scene& s) { tcflow(s.Keep[1], TCOON); },
         [](Scene& s, Program p) {
             if (p == Program::Tool) {
                 EXPECT_EQ(Drain(s.Keep[0], 2048), Made->FirstBytes);
             }
         }},
        // --- reading a file --------------------------------------------------
        {"AnImage", "an image file", Act::Open, Who::Self, false,
         [](Scene& s) {
             s.Old = Made->FirstBytes;
             s.File("image.bin", s.Old, 0644);
             s.Target = s / "image.bin";
             s.After = {"image.bin"};
         },
         Done, Done},
        {"MissingInput", "a file that does not exist, opened", Act::Open, Who::Self, false,
         [](Scene& s) { s.Target = s / "none.bin"; }, Refused(ENOENT), Refused(ENOENT)},
        {"FolderInput", "a folder, opened", Act::Open, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_directory(s / "sub");
             s.Target = s / "sub";
             s.After = {"sub"};
         },
         Refused(EISDIR), Refused(EISDIR)},
        {"LinkLoopInput", "a symbolic link loop, opened", Act::Open, Who::Self, false,
         [](Scene& s) {
             std::filesystem::create_symlink("b", s / "a");
             std::filesystem::create_symlink("a", s / "b");
             s.Target = s / "a";
             s.After = {"a", "b"};
         },
         Refused(ELOOP), Refused(ELOOP)},
        {"UnreadableInput", "a file its reader may not read, opened", Act::Open, Who::Unprivileged, false,
         [](Scene& s) {
             // Root can read a file of mode 0, which is why this row needs an unprivileged reader;
             // the folder stays open so that the file's mode is what refuses.
             s.Open(0755);
             s.File("secret.bin", Pattern(2048, 1), 0);
             s.Target = s / "secret.bin";
             s.After = {"secret.bin"};
         },
         Refused(EACCES), Refused(EACCES)},
        {"FifoInput", "a FIFO, opened before its writer comes", Act::Open, Who::Self, false,
         [](Scene& s) {
             s.Target = s / "pipe";
             mkfifo(s.Target.c_str(), 0600);
             s.After = {"pipe"};
         },
         Refused(ENXIO), Waits, SYS_openat,
         [](Scene& s) {
             // By now the tool sleeps in its own open, so this one finds a reader. The close that
             // follows is what gives the tool the end of its input.
             const int fd = open(s.Target.c_str(), O_WRONLY | O_CLOEXEC);
             (void)!write(fd, Made->FirstBytes.data(), Made->FirstBytes.size());
             close(fd);
         }},
        {"PipeInput", "a pipe, opened (info <(cat chip.bin))", Act::Open, Who::Self, false,
         [](Scene& s) {
             ASSERT_EQ(pipe(s.Keep), 0);  // inherited by the program, as a shell's is
             ASSERT_EQ(write(s.Keep[1], Made->FirstBytes.data(), 2048), 2048);
             // The write end must be gone before the program starts: it would inherit the
             // descriptor and, holding a writer itself, never see the end of the input.
             close(s.Keep[1]);
             s.Keep[1] = -1;
             // The name refers to the descriptor of the process that opens it, so it works because
             // the program inherits Keep[0] under the same number.
             s.Target = "/dev/fd/" + std::to_string(s.Keep[0]);
         },
         Refused(ENXIO), Done},
        {"SilentTerminal", "a terminal with nothing to read, opened", Act::Open, Who::Self, false,
         [](Scene& s) {
             Terminal(s, false);
             // The sixteen characters typed below. The two Ctrl+D bytes are taken by the terminal
             // in line mode and do not reach the reader.
             s.Count = 16;
         },
         Failed(EAGAIN), Waits, SYS_read,
         [](Scene& s) {
             // A line, then the end of input, as Ctrl+D twice gives it.
             const char typed[] = "0123456789abcdef\x04\x04";
             (void)!write(s.Keep[0], typed, sizeof typed - 1);
         }},
        {"TricklingTerminal", "a terminal that sends a byte every half second, opened", Act::Open, Who::Self,
         false, Trickle, Failed(EAGAIN), Waits, SYS_read,
         [](Scene& s) {
             // The thread has to end first: after the join Sent no longer changes, so Count is
             // exact, and the Ctrl+D below comes after the last byte was pushed through.
             s.Stop = true;
             s.Trickle.join();
             s.Count = s.Sent;
             // Then the end of input, as Ctrl+D gives it on a line of its own.
             (void)!write(s.Keep[0], "\x04", 1);
         }},
        // --- saves that end before their time --------------------------------
        {"KilledAtRandom", "killed (SIGKILL) at a random moment while saving over a file, 40 times",
         Act::KillAtRandom, Who::Self, false,
         [](Scene& s) {
             s.Old = Pattern(2048, 10);
             s.File("old.bin", s.Old, 0644);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Done, Done},
        {"KilledWhileNamed", "killed (SIGKILL) while its temporary file has a name, then saved again",
         Act::KillWhileNamed, Who::Self, false,
         [](Scene& s) {
             // After names the old file alone although the kill leaves a temporary one, because
             // StopWhileNamed saves once more before it compares the folder.
             s.Old = Pattern(2048, 11);
             s.File("old.bin", s.Old, 0644);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Done, Done},
        {"InterruptedWhileNamed", "interrupted (Ctrl+C, SIGINT) while its temporary file has a name",
         Act::SignalWhileNamed, Who::Self, false,
         [](Scene& s) {
             s.Old = Pattern(2048, 12);
             s.File("old.bin", s.Old, 0644);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Ended(SIGINT), Ended(SIGINT), -1, nullptr, nullptr, SIGINT},
        {"TerminatedWhileNamed", "terminated (SIGTERM) while its temporary file has a name",
         Act::SignalWhileNamed, Who::Self, false,
         [](Scene& s) {
             s.Old = Pattern(2048, 13);
             s.File("old.bin", s.Old, 0644);
             s.Target = s / "old.bin";
             s.After = {"old.bin"};
         },
         Ended(SIGTERM), Ended(SIGTERM), -1, nullptr, nullptr, SIGTERM},
        {"InPlaceKilledAtRandom", "written in place over 5000 bytes, killed at a random moment, 40 times",
         Act::KillInPlaceAtRandom, Who::Unprivileged, false,
         [](Scene& s) {
             s.Old = Pattern(5000, 14);
             s.File("old.bin", s.Old, 0666);
             s.Target = s / "old.bin";
             s.Open(0555);
             s.After = {"old.bin"};
         },
         Done, Done},
        {"InPlaceInterrupted", "written in place over 5000 bytes, interrupted (SIGINT) before the truncation",
         Act::SignalInPlace, Who::Unprivileged, false, [](Scene& s) { InPlaceOver5000Bytes(s, 16); },
         Ended(SIGINT), Ended(SIGINT), -1, nullptr, nullptr, SIGINT},
        {"InPlaceTerminated", "written in place over 5000 bytes, terminated (SIGTERM) before the truncation",
         Act::SignalInPlace, Who::Unprivileged, false, [](Scene& s) { InPlaceOver5000Bytes(s, 17); },
         Ended(SIGTERM), Ended(SIGTERM), -1, nullptr, nullptr, SIGTERM},
        {"InPlaceHungUp", "written in place over 5000 bytes, hung up (SIGHUP) before the truncation",
         Act::SignalInPlace, Who::Unprivileged, false, [](Scene& s) { InPlaceOver5000Bytes(s, 18); },
         Ended(SIGHUP), Ended(SIGHUP), -1, nullptr, nullptr, SIGHUP},
        // --- another user's name in a sticky folder ---------------------------
        {"SwappedForALink",
         "root saving 2000 times over nobody's file in a sticky folder, which nobody swaps for links to root's files",
         Act::SaveWhileFlipped, Who::OtherUser, false,
         [](Scene& s) {
             ASSERT_EQ(mkdir((s / "sticky").c_str(), 0755), 0);
             // chmod is not subject to the umask as mkdir is. In a sticky folder an ordinary user
             // can rename or remove just their own entries, and a folder both sticky and writable
             // by all is where fs.protected_symlinks takes effect.
             chmod((s / "sticky").c_str(), 01777);
             ASSERT_EQ(mkdir((s / "root").c_str(), 0755), 0);
             s.Old = Pattern(2048, 19);
             s.File("root/secret.bin", s.Old, 0600);
             stat((s / "root/secret.bin").c_str(), &s.Before);
             s.Target = s / "sticky/x";
             s.After = {"root", "sticky"};
         },
         Done, Done},
    };
    return rows;
}

// image serves the editor's save; the tool generates its saw itself, which gives the same bytes as
// Made->First. A default argument is evaluated at each call, so Made is read after the environment
// has filled it.
std::vector<std::string> Command(Program p, bool save, const std::string& target,
                                 const std::string& image = Made->First)
{
    if (p == Program::Tool) {
        // A whole new image, as the editor saves one, whatever the old file held.
        if (save)
            return {ZANDREL_TOOL, "generate", "-o", target, "--page", "0", "--shape", "saw", "--new"};
        return {ZANDREL_TOOL, "info", target};
    }
    if (save)
        return {EDITOR_CALLS, "save", target, image};
    return {EDITOR_CALLS, "open", target};
}

// Without root the programs already run with ordinary rights, so Unprivileged rows need no change
// of user.
bool AsNobody(const Row& row)
{
    return row.As != Who::Self && Root();
}

std::vector<std::string> As(const Row& row, std::vector<std::string> command)
{
    // Done first, while command[0] is still the program. The prefixes are then put in front one by
    // one, giving setpriv, then prlimit, then the program; each replaces itself by the next, so
    // the process id stays the same.
    if (AsNobody(row))
        command[0] = command[0] == ZANDREL_TOOL ? Made->Tool : Made->EditorCalls;
    if (row.Limited)
        command.insert(command.begin(), {"prlimit", "--fsize=512"});
    if (AsNobody(row))
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

Outcome OutcomeOf(Program p, Child& child, std::optional<int> status)
{
    // Wait gave up and killed the program. SaveOrOpen turns an expected Waits into Done, so this
    // outcome matches no row and a hang is reported as a failure.
    if (!status)
        return {Is::Waits, 0, -1, "still running after a minute"};
    return p == Program::Tool ? ToolOutcome(*status, child.Out(), child.Err()) : EditorOutcome(*status, child.Out());
}

// The temporary names in the folder, with the process ids they carry.
std::vector<std::pair<std::string, pid_t>> Temporaries(const Scene& s)
{
    std::vector<std::pair<std::string, pid_t>> found;
    // The whole name must match: the prefix, a decimal process id and eight lower-case letters or
    // digits. If the programs changed their naming, StopWhileNamed would wait in vain for a match.
    static const std::regex pattern("\\.zandrel-(\\d+)-[a-z0-9]{8}");
    for (const std::string& name : s.Folder.Names()) {
        std::smatch m;
        if (std::regex_match(name, m, pattern))
            found.emplace_back(name, static_cast<pid_t>(std::stol(m[1])));
    }
    return found;
}

class FileCases : public testing::TestWithParam<std::tuple<size_t, Program>> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(S.Folder.Path.empty());
        ASSERT_FALSE(S.Logs.empty());
        chmod(S.Logs.c_str(), 0777);
        if (R.As == Who::OtherUser && !Root())
            GTEST_SKIP() << "another user's file needs root";
        // Needs no failure: the environment tried the copies once and noted why nobody cannot run
        // them.
        if (AsNobody(R) && !Made->Unreachable.empty())
            GTEST_SKIP() << Made->Unreachable;
        // Lets nobody into the folder. It comes before Setup so that a row can still close the
        // folder or open it wider.
        if (R.As != Who::Self && Root() && !S.Folder.Path.empty())
            S.Open(0755);
        // A failed ASSERT or a skip inside Setup returns from that function alone, but GoogleTest
        // then leaves out the test body.
        R.Setup(S);
    }

    const Row& R = Rows()[std::get<0>(GetParam())];
    const Program P = std::get<1>(GetParam());
    // Members are initialised in the order they are declared, so R and P have to stand above this
    // line.
    const Expect& Expected = P == Program::Editor ? R.Editor : R.Tool;
    Scene S;

    // The program's command on the row's target, as the row's user.
    std::optional<int> Run(Child& child, bool save, const std::string& image = Made->First)
    {
        // A program that did not start and one that hung both give nothing, which the callers'
        // comparison with 0 reports as a failure.
        if (!child.Start(As(R, Command(P, save, S.Target, image)), S.Logs))
            return std::nullopt;
        return child.Wait();
    }

    // An extra name fails as much as a missing one, which is how a temporary file left behind is
    // caught.
    void ExpectFolderAsAfter() { EXPECT_EQ(Sorted(S.Folder.Names()), Sorted(S.After)); }

    void SaveOrOpen();
    void KillAtRandom(bool inPlace);
    void StopWhileNamed(int sig);
    void SignalInPlace(int sig);
    void SaveWhileFlipped();
};

void FileCases::SaveOrOpen()
{
    const bool save = R.What == Act::Save;
    Child child;
    ASSERT_TRUE(child.Start(As(R, Command(P, save, S.Target)), S.Logs));
    if (Expected.What == Is::Waits) {
        // Without this check a tool that was merely slow to start would pass as one that waits. It
        // must be asleep in the very call the row names before the other end appears.
        ASSERT_TRUE(child.WaitsIn(R.WaitsIn)) << "it does not wait for the other end";
        R.Release(S);
    }
    const std::optional<int> status = child.Wait();
    const Outcome got = OutcomeOf(P, child, status);
    // Once released, a program that waited has to finish like any other.
    const Expect expected = Expected.What == Is::Waits ? Done : Expected;
    EXPECT_EQ(Describe({got.What, got.Code}), Describe(expected)) << got.Said;
    ExpectFolderAsAfter();
    struct stat st;
    // stat follows links, so the link rows are checked by the file the link leads to. FIFOs,
    // devices and folders are no regular files and are left to the row's own Check.
    const bool file = stat(S.Target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (save && got.What == Is::Done && file) {
        EXPECT_EQ(ReadBytes(S.Target), Made->FirstBytes) << "the new image";
    } else if (file && !S.Old.empty()) {
        // Reached by saves that were refused or failed and by opens, none of which may change a
        // byte. Rows without an earlier file leave Old empty.
        EXPECT_EQ(ReadBytes(S.Target), S.Old) << "the old file as it was";
    }
    if (!save && got.What == Is::Done) {
        EXPECT_EQ(got.Count, S.Count);
    }
    if (R.Check)
        R.Check(S, P);
}

// Killed anywhere in a save: the file is the old one or a new one whole,
// and what a kill left beside it (only between giving the temporary file
// its name and renaming it) goes with the next save. Written in place, a
// kill between the write and the truncation leaves the new image followed
// by the old tail, which nothing can avoid: counted, never anything else.
void FileCases::KillAtRandom(bool inPlace)
{
    // Each row and program has its own seed, the same in every run: row 3 gives 6 for the editor
    // and 7 for the tool. The delays still vary, as they depend on the measured span.
    std::mt19937 random(static_cast<unsigned>(std::get<0>(GetParam()) * 2 + (P == Program::Tool)));
    const Bytes& first = Made->FirstBytes;
    Bytes torn = first;
    // The new image followed by what the old file held past its end: 2048 new bytes and 2952 old
    // ones for a file of 5000. Old must not be shorter than the image, or the range would start
    // past its end.
    torn.insert(torn.end(), S.Old.begin() + static_cast<long>(first.size()), S.Old.end());
    // How long a save takes, from start-up: where a kill may land.
    auto started = std::chrono::steady_clock::now();
    {
        Child child;
        ASSERT_EQ(Run(child, true), 0) << child.Out() << child.Err();
    }
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    int leftovers = 0, olds = 0, news = 0, torns = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Puts the old content back, so that the rounds do not depend on one another and the state
        // after the kill can be classed.
        WriteBytes(S.Target, S.Old);
        Child child;
        std::vector<std::string> command = As(R, Command(P, true, S.Target));
        // The editor saves over and over, two images in turn: a kill lands
        // inside a save far more often than in its start-up.
        if (P == Program::Editor && !inPlace)
            command = As(R, {EDITOR_CALLS, "save-loop", S.Target, Made->First, Made->Second});
        ASSERT_TRUE(child.Start(command, S.Logs));
        if (P == Program::Editor && !inPlace) {
            // A first dot means that one save is complete and the loop is running, so the kill no
            // longer lands in the start-up.
            ASSERT_TRUE(WaitUntil([&] { return !child.Out().empty(); })) << child.Err();
        }
        // The delay goes from 0 to one and a half times the measured span: for 4000 microseconds,
        // 0 to 6000. Kills past the end meet a finished save and count as a new image.
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<long>(random()) % (span.count() * 3 / 2 + 1)));
        // If the program has already ended, its id stays reserved until Wait reaps it, so the
        // signal cannot reach another process.
        kill(child.Id(), SIGKILL);
        const pid_t pid = child.Id();
        child.Wait();
        const Bytes now = ReadBytes(S.Target);
        olds += now == S.Old;
        news += now == first || now == Made->SecondBytes;
        torns += inPlace && now == torn;
        EXPECT_TRUE(now == S.Old || now == first || now == Made->SecondBytes || (inPlace && now == torn))
            << now.size() << " bytes";
        // Names from earlier rounds may still lie there, so just those that carry this round's
        // process id are counted.
        for (const auto& [name, writer] : Temporaries(S))
            leftovers += writer == pid;
        std::vector<std::string> names = S.Folder.Names();
        // Leaves the temporary names out of the comparison but not out of the folder: between
        // rounds a kill may have left one, and the undisturbed save at the end has to clear them.
        names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind(".zandrel-", 0) == 0; }),
                    names.end());
        EXPECT_EQ(Sorted(names), Sorted(S.After));
    }
    std::cout << "[ " << R.Id << ", " << NameOf(P) << " ] 40 kills: " << olds << " old file, " << news
              << " new image, " << torns << " new image over the old tail; " << leftovers
              << " left a temporary file\n";
    Child last;
    // One save left alone must succeed among all the leftovers, remove them and end with the first
    // image.
    EXPECT_EQ(Run(last, true), 0) << last.Out() << last.Err();
    ExpectFolderAsAfter();
    EXPECT_EQ(ReadBytes(S.Target), first);
}

// Held by strace just after the temporary file got its name, before it
// replaces the old one; then ended by `sig`.
void FileCases::StopWhileNamed(int sig)
{
    Child child;
    // delay_exit holds the program for three seconds as linkat returns, when the name exists and
    // the next step has not begun. The trace goes to /dev/null so that it does not mix with the
    // program's error output.
    std::vector<std::string> command = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=linkat", "-e",
                                        "inject=linkat:delay_exit=3s"};
    for (const std::string& part : Command(P, true, S.Target))
        command.push_back(part);
    ASSERT_TRUE(child.Start(command, S.Logs));
    pid_t writer = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const auto found = Temporaries(S);
        // The writer's id is read from the file name because child.Id() is strace here; a signal
        // sent there would not test the program.
        if (!found.empty())
            writer = found[0].second;
        return writer != 0;
    })) << "no temporary name appeared: " << child.Err();
    kill(writer, sig);
    const std::optional<int> status = child.Wait();
    ASSERT_TRUE(status);
    // strace ends itself by the signal that ended the program it ran, so its status stands for the
    // writer's.
    EXPECT_EQ(*status, 128 + sig);
    EXPECT_EQ(ReadBytes(S.Target), S.Old);
    if (sig == SIGKILL) {
        // Nothing could remove it; the next save does.
        EXPECT_EQ(Temporaries(S).size(), 1u);
        Child next;
        EXPECT_EQ(Run(next, true), 0) << next.Out() << next.Err();
        EXPECT_EQ(ReadBytes(S.Target), Made->FirstBytes);
    }
    // After SIGINT or SIGTERM no second save has run, so the program itself must have removed its
    // temporary name before it ended.
    ExpectFolderAsAfter();
}

// The process a tracer started: its only child.
pid_t ChildOf(pid_t parent)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (!std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        const std::string stat = Text("/proc/" + name + "/stat");
        const size_t paren = stat.rfind(')');
        // After the last parenthesis come a space, the state letter, a space and the parent's id,
        // hence the 4. In "42 (tool) S 17" the number read is 17.
        if (paren != std::string::npos && std::atol(stat.c_str() + paren + 4) == parent)
            return static_cast<pid_t>(std::stol(name));
    }
    // Callers must check for 0 before using it with kill, which would then signal the whole
    // process group of the test.
    return 0;
}

// Held by strace once the new content is written in place, before the
// truncation; then ended by `sig`, which waits for the truncation: the file
// is the new image alone, never followed by the old one's tail.
void FileCases::SignalInPlace(int sig)
{
    Child child;
    std::vector<std::string> command = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                                        "inject=pwrite64:delay_exit=3s"};
    // The row's setpriv prefix goes behind strace, so strace keeps the test's rights and the
    // program alone runs as nobody.
    for (const std::string& part : As(R, Command(P, true, S.Target)))
        command.push_back(part);
    ASSERT_TRUE(child.Start(command, S.Logs));
    const Bytes& image = Made->FirstBytes;
    ASSERT_TRUE(WaitUntil([&] {
        const Bytes now = ReadBytes(S.Target);
        // Old size with the new bytes in front is exactly the state between the write and the
        // truncation. The size is compared first, which also keeps std::equal from running past
        // the end of a shorter file.
        return now.size() == S.Old.size() && std::equal(image.begin(), image.end(), now.begin());
    })) << "the new content never came: " << child.Err();
    // setpriv turns into the program by exec, so the program is still the direct child of strace.
    const pid_t writer = ChildOf(child.Id());
    ASSERT_GT(writer, 0);
    kill(writer, sig);
    const std::optional<int> status = child.Wait();
    ASSERT_TRUE(status);
    // The outcome gives the kind of end; the signal is taken from the status, 130 - 128 = 2 for
    // SIGINT.
    EXPECT_EQ(Describe({OutcomeOf(P, child, status).What, *status - 128}), Describe(Expected)) << child.Err();
    EXPECT_EQ(ReadBytes(S.Target), image);
    ExpectFolderAsAfter();
}

// Root saves over and over a name of nobody's in a sticky folder while
// nobody, as fast as it can, swaps it between a file of its own and links
// to root's file and to a missing one beside it, with fs.protected_symlinks
// on (set back afterwards as it was). Whatever the interleaving, root's
// folder stays as it was; each save is done (over nobody's file, nobody's
// still) or refused: "accès refusé" when the link was there at the look,
// EAGAIN when the name changed since.
void FileCases::SaveWhileFlipped()
{
    struct Setting {
        const char* Path;
        // Path must be declared first, as this initialiser reads the file it names. The
        // constructor's body writes the new value afterwards, once the old one is kept.
        const std::string Was = Text(Path);
        Setting(const char* path, const char* value) : Path(path) { std::ofstream(Path) << value; }
        // Runs on every return from the method, the early ones of ASSERT and GTEST_SKIP included,
        // so the system-wide setting does not outlast the test.
        ~Setting() { std::ofstream(Path) << Was; }
    };
    const Setting protectedSymlinks("/proc/sys/fs/protected_symlinks", "1\n");
    // A write the kernel refuses would go unnoticed in the stream, so the value is read back.
    if (Text(protectedSymlinks.Path) != "1\n")
        GTEST_SKIP() << "fs.protected_symlinks cannot be set here (" << protectedSymlinks.Was << ")";
    const std::string secret = S / "root/secret.bin", missing = S / "root/missing.bin";
    // Ordinary memory would be separate in the two processes after the fork. This mapping is
    // shared, so the test sees the count the forked process keeps.
    auto* flips = static_cast<std::atomic<long>*>(
        mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (flips) std::atomic<long>(0);
    struct Flipper {
        // The fork happens as the struct is initialised, and both processes go on from there. The
        // child takes the branch below, which loops until it is killed or ends with _exit, so it
        // runs none of the test's destructors, which would remove the folder.
        pid_t Pid = fork();
        void Stop()
        {
            if (Pid > 0) {
                kill(Pid, SIGKILL);
                waitpid(Pid, nullptr, 0);
            }
            // The method calls Stop itself and the destructor calls it again; -1 makes the second
            // call do nothing.
            Pid = -1;
        }
        ~Flipper() { Stop(); }
    } flipper;
    if (flipper.Pid == 0) {
        // The group ids go first, since a process that has given up root may no longer change
        // them.
        if (setresgid(Nobody, Nobody, Nobody) != 0 || setresuid(Nobody, Nobody, Nobody) != 0 ||
            chdir((S / "sticky").c_str()) != 0)
            _exit(1);
        for (long i = 0;; ++i) {
            // The file and the link are each made under a side name and renamed to x. A rename
            // replaces in one step, so a swap leaves no moment at which x is missing.
            const int fd = open("f", O_WRONLY | O_CREAT | O_TRUNC, 0666);
            // Sets 0666 in full, which the umask would have cut to 0644 at the open.
            fchmod(fd, 0666);
            close(fd);
            rename("f", "x");
            (void)!symlink(i % 2 ? secret.c_str() : missing.c_str(), "l");
            // Odd rounds link to the secret file and even ones to the missing file, so both
            // overwriting and creating through a link are tried.
            rename("l", "x");
            flips->fetch_add(1);
        }
    }
    // A hundred rounds show that the child has changed user, entered the folder and is swapping.
    // Had it given up, the count would stay at 0 and the test would stop here.
    ASSERT_TRUE(WaitUntil([&] { return flips->load() > 100; }));
    std::map<std::string, int> outcomes;
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        Child child;
        // The command does not go through As, so the saves run as root, as this case needs.
        ASSERT_TRUE(child.Start(Command(P, true, S.Target), S.Logs));
        const std::optional<int> status = child.Wait();
        const Outcome got = OutcomeOf(P, child, status);
        const std::string said = Describe({got.What, got.Code});
        ++outcomes[said];
        // A change of the name may be noticed at the open or by a later call, so EAGAIN is
        // accepted both as a refusal and as a failure.
        EXPECT_TRUE(said == "done" || said == "refused, EACCES" || said == "refused, EAGAIN" ||
                    said == "failed, EAGAIN")
            << said << ": " << got.Said;
        struct stat st;
        // lstat, so that a link put in the secret's place would show as another inode instead of
        // being followed.
        ASSERT_EQ(lstat(secret.c_str(), &st), 0);
        EXPECT_TRUE(st.st_ino == S.Before.st_ino && st.st_uid == 0 && (st.st_mode & 07777) == 0600)
            << "root's file became " << st.st_uid << ", mode " << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(ReadBytes(secret), S.Old);
        EXPECT_FALSE(std::filesystem::exists(missing)) << "made where a link pointed";
    }
    std::cout << "[ " << R.Id << ", " << NameOf(P) << " ] " << flips->load() << " swaps:";
    for (const auto& [said, count] : outcomes)
        std::cout << " " << count << " " << said << ";";
    std::cout << "\n";
    // How many saves fall between two swaps depends on the machine's load,
    // none at times: that a save over nobody's file is done is shown once
    // the swapping stops.
    flipper.Stop();
    // x may be a link at this moment. remove takes away the link and not what it points to;
    // writing without this step would go through it into root's folder.
    std::filesystem::remove(S.Target);
    S.File("sticky/x", S.Old, 0666);
    // The test runs as root and so made the file as root's, while the save to be shown is one over
    // nobody's.
    ASSERT_EQ(chown(S.Target.c_str(), Nobody, Nobody), 0);
    Child last;
    ASSERT_TRUE(last.Start(Command(P, true, S.Target), S.Logs));
    const std::optional<int> status = last.Wait();
    const Outcome got = OutcomeOf(P, last, status);
    EXPECT_EQ(Describe({got.What, got.Code}), "done") << got.Said;
    EXPECT_EQ(ReadBytes(S.Target), Made->FirstBytes);
    ExpectFolderAsAfter();
}

TEST_P(FileCases, InBothPrograms)
{
    switch (R.What) {
    case Act::Save:
    case Act::Open: SaveOrOpen(); break;
    case Act::KillAtRandom: KillAtRandom(false); break;
    // true allows the one extra result a kill can leave in place and keeps the editor to a single
    // save per round.
    case Act::KillInPlaceAtRandom: KillAtRandom(true); break;
    // This row leaves Signal at 0, so the signal is given here.
    case Act::KillWhileNamed: StopWhileNamed(SIGKILL); break;
    case Act::SignalWhileNamed: StopWhileNamed(R.Signal); break;
    case Act::SignalInPlace: SignalInPlace(R.Signal); break;
    case Act::SaveWhileFlipped: SaveWhileFlipped(); break;
    }
}

// Gives names such as NewFile_Editor. GoogleTest wants them unique, so no two rows may share an
// Id.
std::string CaseName(const testing::TestParamInfo<FileCases::ParamType>& info)
{
    return std::string(Rows()[std::get<0>(info.param)].Id) + "_" + NameOf(std::get<1>(info.param));
}

// Indices are handed on rather than rows, so each fixture refers to the one Row in the table
// instead of copying its functions.
std::vector<size_t> AllRows()
{
    std::vector<size_t> all(Rows().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

// Combine pairs each row with both programs, so one new row adds two tests.
INSTANTIATE_TEST_SUITE_P(Table, FileCases,
                         testing::Combine(testing::ValuesIn(AllRows()), testing::Values(Program::Editor, Program::Tool)),
                         CaseName);

// The images both programs write, made by the tool once; new files of the
// runs get the mode a usual umask gives.
class Environment : public testing::Environment {
public:
    void SetUp() override
    {
        // Set before the first program is started, since children inherit it, and the modes the
        // rows check depend on it.
        umask(022);
        Made = new Images;
        // nobody has to pass through this folder to reach the copies of the programs in bin.
        chmod(Made->Folder.Path.c_str(), 0755);
        Made->First = Made->Folder / "saw.bin";
        Made->Second = Made->Folder / "sine.bin";
        for (const auto& [path, shape] : {std::pair{Made->First, "saw"}, std::pair{Made->Second, "sine"}}) {
            Child child;
            // The logs go into the image folder here, as there is no Scene yet, and are removed
            // below after each run.
            ASSERT_TRUE(child.Start({ZANDREL_TOOL, "generate", "-o", path, "--page", "0", "--shape", shape},
                                    Made->Folder.Path));
            ASSERT_EQ(child.Wait(), 0) << child.Err();
            std::filesystem::remove(Made->Folder / "out");
            std::filesystem::remove(Made->Folder / "err");
        }
        Made->FirstBytes = ReadBytes(Made->First);
        Made->SecondBytes = ReadBytes(Made->Second);
        // The table relies on this size: it is the default Count, the length PipeInput writes and
        // the point where KillAtRandom and SignalInPlace expect an old tail to begin.
        ASSERT_EQ(Made->FirstBytes.size(), 2048u);
        // Without root no command is run as nobody, so As does not use the two paths and they may
        // stay empty.
        if (Root())
            CopyProgramsForNobody();
    }
    void TearDown() override
    {
        delete Made;
        Made = nullptr;
    }

private:
    // Beside the images, which nobody reads already; the tool's audio
    // module goes with it, as the tool looks for it beside itself.
    static void CopyProgramsForNobody()
    {
        namespace fs = std::filesystem;
        const fs::path tool = ZANDREL_TOOL;
        const fs::path bin = Made->Folder / "bin";
        std::error_code ec;
        fs::create_directory(bin, ec);
        for (const fs::path& from : {tool, fs::path(EDITOR_CALLS), tool.parent_path() / "zandrel-audio.so"}) {
            if (fs::exists(from))
                fs::copy_file(from, bin / from.filename(), fs::copy_options::overwrite_existing, ec);
        }
        chmod(bin.c_str(), 0755);
        // As puts these paths in place of the built ones when a row runs as nobody.
        Made->Tool = bin / tool.filename();
        Made->EditorCalls = bin / fs::path(EDITOR_CALLS).filename();
        // A trial run settles whether nobody can reach and start the copy. If not, Unreachable
        // gets the reason, and SetUp skips those rows instead of letting each one fail.
        Child child;
        if (ec || !child.Start({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", Made->Tool, "--version"},
                               Made->Folder.Path) ||
            child.Wait() != 0)
            Made->Unreachable = "nobody cannot run a copy of the programs in " + bin.string() + " (" +
                                (ec ? ec.message() : Text(Made->Folder / "err")) + ")";
        // Removed after the message above was made, because it quotes the error log.
        std::filesystem::remove(Made->Folder / "out", ec);
        std::filesystem::remove(Made->Folder / "err", ec);
    }
};

// Initialising this variable is what registers the environment before the tests run. GoogleTest
// takes ownership of the object and deletes it, so it must not be deleted here.
const auto* const Registered = testing::AddGlobalTestEnvironment(new Environment);

}  // namespace
