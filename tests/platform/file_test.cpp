// The byte-wise file layer on a real folder, with failures that the
// operating system itself produces.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "platform/file.h"
#include "temp_folder.h"

namespace {

// Serves as both user and group id: the child drops to it, and the overwrite test gives a file to
// it.
constexpr int NobodyId = 65534;
// Must differ from the small codes the child bodies return for failed checks and from 200 +
// signal, so the parent can tell a skip from a failure.
constexpr int CannotDropPrivileges = 125;

// Multiplying by 7 alone repeats every 256 bytes; adding i >> 8 makes neighbouring 256-byte
// stretches differ, so a lost or doubled block shows. With seed 3, byte 0 is 3 and byte 256 is 3 +
// 1792 + 1, which is 4 after the cast. A different seed changes the byte at each index, so old and
// new contents cannot be confused.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// Reads one byte per call, as the program does, until the end or a failure.
// Returns the bytes; `last` gets the result that ended the loop.
std::vector<uint8_t> ReadByteByByte(HFILE file, int& last)
{
    std::vector<uint8_t> bytes;
    uint8_t byte = 0;
    // `last` ends as 0 at the end of the file and -1 on a failure, so callers must check it to
    // tell a complete read from a broken one.
    while ((last = _lread(file, &byte, 1)) == 1)
        bytes.push_back(byte);
    return bytes;
}

// Writes one byte per call; returns the index of the first failed write, or -1.
int WriteByteByByte(HFILE file, const std::vector<uint8_t>& bytes)
{
    // The index equals the number of bytes accepted before the failure: if bytes 0 to 999 are
    // taken and the next is refused, the result is 1000. An empty vector gives -1, as success
    // does.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (_lwrite(file, &bytes[i], 1) == -1)
            return static_cast<int>(i);
    return -1;
}

// True only if the create, every write and the close succeed. The close counts because a write
// error may come to light only there.
bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR)
        return false;
    const bool written = WriteByteByByte(file, bytes) == -1;
    // The close stands on the left of && so that it runs after a failed write too; the other way
    // round, the handle would stay open.
    return _lclose(file) == 0 && written;
}

// The count includes the descriptor that opendir itself uses. It is there in each call, so two
// counts can be compared. Only the entries "." and ".." start with a dot and are left out.
int OpenDescriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// Runs `body` in a child process as users run the program: SIGPIPE and
// SIGXFSZ at their default (fatal) action until the program's start-up
// ignores them, as the editor's main does first; a call that blocks is
// ended by the alarm. The result is the child's exit code, or 200 + the
// signal that ended it.
int RunChild(const std::function<int()>& body, bool unprivileged = false)
{
    // The child works on a copy of the parent's memory, so `body` may use the test's variables by
    // reference, but changes it makes to them are lost. Test assertions inside it would not reach
    // the parent either; the exit code is the only report.
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        // A signal mask is inherited through fork. Were SIGPIPE or SIGXFSZ blocked here, they
        // would stay pending instead of acting, and the child would not show what users get.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        files::IgnoreWriteSignals();
        // SIGALRM is signal 14 and keeps its fatal action, so a call that hangs for 20 seconds
        // gives the result 214.
        alarm(20);
        // Root drops to nobody, who cannot bypass permission checks.
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            _exit(CannotDropPrivileges);
        // _exit skips the exit handlers and stream buffers copied from the parent, so the child
        // neither repeats the parent's buffered output nor runs its clean-up.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit codes hold eight bits and results above 200 stand for signals, so bodies must return
    // small numbers.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// If the tests do not run as root, the body simply runs as the current user, to whom permission
// checks already apply.
int RunUnprivileged(const std::function<int()>& body)
{
    return RunChild(body, true);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test itself. The result is stored first so that the child runs once although the value is used
// twice. After a skip, the checks further down in the test do not run.
#define EXPECT_CHILD_PASSES(result)                                                       \
    do {                                                                                  \
        const int code_ = (result);                                                       \
        if (code_ == CannotDropPrivileges)                                                \
            GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";  \
        EXPECT_EQ(code_, 0) << "the child's first failed check";                          \
    } while (false)

// The test framework builds a new fixture object for each test, so no test sees the files that
// another one put in its Folder.
class FileTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test builds its paths on an
    // empty folder name.
    void SetUp() override { ASSERT_FALSE(Folder.Path.empty()); }
    // The unprivileged child must be able to reach the folder.
    void OpenFolderToEveryone() { ASSERT_EQ(chmod(Folder.Path.c_str(), 0777), 0); }

    TempFolder Folder;
};

// --- reading ---------------------------------------------------------------

TEST_F(FileTest, ReadsEveryByteOneByOneThenReportsTheEnd)
{
    // Size 0 is the case where the very first read must already report the end; 2048 and 2049
    // differ by a single last byte that must not get lost.
    for (size_t size : {0u, 1u, 2048u, 2049u, 9000u}) {
        SCOPED_TRACE(size);
        const auto bytes = Pattern(size, 3);
        const std::string path = Folder / "data.bin";
        WriteBytes(path, bytes);

        const HFILE file = _lopen(path.c_str(), OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
        int last = 0;
        EXPECT_EQ(ReadByteByByte(file, last), bytes);
        EXPECT_EQ(last, 0);
        uint8_t byte = 0;
        EXPECT_EQ(_lread(file, &byte, 1), 0) << "the end stays the end";
        EXPECT_EQ(_lclose(file), 0);
    }
}

TEST_F(FileTest, ReadsInBlocksOfAnySize)
{
    const auto bytes = Pattern(10000, 11);
    const std::string path = Folder / "data.bin";
    WriteBytes(path, bytes);
    // 3 does not divide 10000, so one byte is left for the last read; 5000 divides it exactly, so
    // the end comes only with an empty read; 20000 asks for more than the whole file holds.
    for (UINT block : {3u, 4096u, 5000u, 20000u}) {
        SCOPED_TRACE(block);
        const HFILE file = _lopen(path.c_str(), OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
        std::vector<uint8_t> got, chunk(block);
        int n;
        // Only the first n bytes of the chunk belong to this read; the rest may be left from an
        // earlier one. The loop stops on 0 and on -1 alike, so the check after it makes sure it
        // was the end.
        while ((n = _lread(file, chunk.data(), block)) > 0)
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(_lclose(file), 0);
    }
}

// Handles used in turn, one byte or a few at a time, each keep their own
// place across blocks; a pair closed at its end takes nothing of the
// others with it, nor gives anything to the next file under its number.
TEST_F(FileTest, HandlesUsedInTurnKeepTheirOwnPlace)
{
    // The lengths make the pairs finish at different times. The 5-byte source gives a byte in
    // steps 0 to 4, reports its end in step 5 and is closed while the other two go on.
    const std::vector<std::vector<uint8_t>> sources = {Pattern(9000, 1), Pattern(70000, 2), Pattern(5, 3)};
    std::vector<HFILE> in, out;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string name = "in" + std::to_string(i);
        WriteBytes(Folder / name, sources[i]);
        in.push_back(_lopen((Folder / name).c_str(), OF_READ));
        out.push_back(_lcreat((Folder / ("out" + std::to_string(i))).c_str(), 0));
        ASSERT_NE(in.back(), HFILE_ERROR);
        ASSERT_NE(out.back(), HFILE_ERROR);
    }
    std::vector<bool> open(sources.size(), true);
    for (size_t step = 0; std::count(open.begin(), open.end(), true) > 0; ++step) {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (!open[i])
                continue;
            uint8_t bytes[3];
            // Six single bytes, then three at once: 9 bytes in 7 steps. Requests of three
            // therefore fall at shifting places in the file, and the 70000-byte source ends with a
            // request for three when one byte is left.
            const UINT count = step % 7 == 6 ? 3 : 1;
            const int n = _lread(in[i], bytes, count);
            ASSERT_GE(n, 0);
            if (n > 0) {
                ASSERT_EQ(_lwrite(out[i], bytes, static_cast<UINT>(n)), n);
                continue;
            }
            EXPECT_EQ(_lclose(in[i]), 0);
            EXPECT_EQ(_lclose(out[i]), 0);
            open[i] = false;
        }
    }
    // The outputs are compared only after their handles are closed, since a created file has its
    // new contents under its name only then.
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(ReadBytes(Folder / ("out" + std::to_string(i))), sources[i]) << i;

    // This file was read to its end before. A position or end mark kept from the closed handle
    // would make bytes missing here.
    const HFILE again = _lopen((Folder / "in2").c_str(), OF_READ);
    ASSERT_NE(again, HFILE_ERROR);
    int last = 0;
    EXPECT_EQ(ReadByteByByte(again, last), sources[2]);
    EXPECT_EQ(_lclose(again), 0);
}

TEST_F(FileTest, CannotOpenWhatIsMissingOrAFolder)
{
    ASSERT_EQ(mkdir((Folder / "sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink((Folder / "sub").c_str(), (Folder / "link-to-sub").c_str()), 0);
    // The system's own open() accepts a folder for reading, so the layer has to refuse it itself,
    // also when a link leads there. The last path is empty.
    for (const std::string& path : {Folder / "missing.bin", Folder / "sub", Folder / "link-to-sub",
                                     Folder / "missing/x.bin", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(_lopen(path.c_str(), OF_READ), HFILE_ERROR);
    }
}

TEST_F(FileTest, ReadsADevice)
{
    const HFILE file = _lopen("/dev/zero", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // Starts as something other than 0, so the check below proves that the read stored a byte.
    uint8_t byte = 0xAA;
    EXPECT_EQ(_lread(file, &byte, 1), 1);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(_lclose(file), 0);
}

TEST_F(FileTest, CannotOpenAFileWithoutReadPermission)
{
    const std::string path = Folder / "secret.bin";
    WriteBytes(path, Pattern(10, 0));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    OpenFolderToEveryone();
    // Root may read a file whatever its mode, so the check only means something in a child without
    // those rights.
    EXPECT_CHILD_PASSES(RunUnprivileged([&] { return _lopen(path.c_str(), OF_READ) == HFILE_ERROR ? 0 : 1; }));
}

TEST_F(FileTest, AFailedReadReturnsMinusOne)
{
    // Address 0 of our own memory is never mapped: the kernel answers EIO.
    const HFILE file = _lopen("/proc/self/mem", OF_READ);
    // The open must succeed, so that the failure belongs to the read. The -1 keeps it apart from
    // 0, which would pass for a normal end.
    ASSERT_NE(file, HFILE_ERROR);
    uint8_t byte = 0;
    EXPECT_EQ(_lread(file, &byte, 1), -1);
    EXPECT_EQ(_lclose(file), 0);
}

// --- writing ---------------------------------------------------------------

TEST_F(FileTest, WritesANewFileWithTheUsualMode)
{
    // The umask belongs to the whole process. It is fixed so the expected mode is known, 0666
    // without 022 being 0644, and put back before any ASSERT can leave the test early.
    const mode_t old = umask(022);
    const std::string path = Folder / "new.bin";
    const auto bytes = Pattern(2048, 5);
    EXPECT_TRUE(SaveBytes(path, bytes));
    umask(old);

    EXPECT_EQ(ReadBytes(path), bytes);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"new.bin"});
}

TEST_F(FileTest, OverwritingLeavesExactlyTheNewBytesAndTheOldMode)
{
    const std::string path = Folder / "old.bin";
    // The old file is longer than the new one, so without a proper replacement 2952 old bytes
    // would remain at the end.
    WriteBytes(path, Pattern(5000, 1));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const auto bytes = Pattern(2048, 9);
    EXPECT_TRUE(SaveBytes(path, bytes));

    EXPECT_EQ(ReadBytes(path), bytes);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});

    // Root keeps another user's file theirs.
    if (geteuid() == 0) {
        // Only root can give a file away, hence the condition. A file newly made by root would
        // belong to root, so the ids below show that the save carried the owner over.
        ASSERT_EQ(chown(path.c_str(), NobodyId, NobodyId), 0);
        EXPECT_TRUE(SaveBytes(path, Pattern(2048, 3)));
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, static_cast<uid_t>(NobodyId));
        EXPECT_EQ(st.st_gid, static_cast<gid_t>(NobodyId));
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadBytes(path), Pattern(2048, 3));
    }
}

TEST_F(FileTest, TheOldFileStaysUntilTheNewOneIsComplete)
{
    const std::string path = Folder / "old.bin";
    const auto old = Pattern(3000, 1);
    WriteBytes(path, old);
    const HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(WriteByteByByte(file, Pattern(100, 2)), -1);
    // Read by name while the handle is still open: the 100 bytes already accepted must not show
    // before the close.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadBytes(path), Pattern(100, 2));
}

// The file-size limit and a pipe whose reader left fail the save; the
// program lives on, the old file stays, nothing is left beside it.
TEST_F(FileTest, WriteSignalsBecomeWriteErrors)
{
    const auto old = Pattern(3000, 1);
    const std::string fifo = Folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        bool limited;
    };
    for (const Case& c : {Case{"new file over the limit", Folder / "new.bin", true},
                          Case{"old file over the limit", Folder / "old.bin", true},
                          Case{"pipe without its reader", fifo, false}}) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, also where another path is saved, and by the parent, to whom
        // the child's limit of 1000 bytes does not apply.
        WriteBytes(Folder / "old.bin", old);
        const int result = RunChild([&] {
            const rlimit limit{1000, 1000};
            if (c.limited && setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 1;
            // A non-blocking open for reading succeeds without a writer. The pipe needs this
            // reader for _lcreat to accept it; closing it afterwards makes the later writes fail.
            const int reader = c.limited ? -1 : open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            const HFILE file = _lcreat(c.path.c_str(), 0);
            if (file == HFILE_ERROR)
                return 2;
            if (reader >= 0)
                close(reader);
            const int failedAt = WriteByteByByte(file, Pattern(2048, 7));
            // Two outcomes are accepted: the layer takes all the bytes and fails at the close, or
            // it refuses index 1000, the first byte beyond the limit.
            if (failedAt != -1 && failedAt != 1000)
                return 3;
            uint8_t byte = 0;
            if (failedAt != -1 && _lwrite(file, &byte, 1) != -1)
                return 4;  // a failed file takes no more bytes
            // Whenever the failure happened, the close must report it, because a caller may learn
            // of it only here.
            if (_lclose(file) != -1)
                return 5;
            // A signal that was blocked and not ignored would still be waiting here, and would end
            // the program once unblocked.
            sigset_t pending;
            sigpending(&pending);
            return sigismember(&pending, SIGPIPE) || sigismember(&pending, SIGXFSZ) ? 6 : 0;
        });
        EXPECT_EQ(result, 0) << "1 setrlimit, 2 _lcreat, 3 write, 4 write after failure, 5 _lclose, "
                                "6 a signal left pending, 2xx killed by that signal";
        EXPECT_EQ(ReadBytes(Folder / "old.bin"), old);
        auto names = Folder.Names();
        // Folder entries come in no fixed order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"old.bin", "pipe"}));
    }
}

// Killed before the save is complete (its bytes partly written): the old
// file as it was, and nothing else in the folder.
TEST_F(FileTest, AKilledSaveLeavesNothingBehind)
{
    const auto old = Pattern(3000, 1);
    WriteBytes(Folder / "old.bin", old);
    for (const char* name : {"old.bin", "new.bin"}) {
        SCOPED_TRACE(name);
        const int result = RunChild([&] {
            const HFILE file = _lcreat((Folder / name).c_str(), 0);
            if (file == HFILE_ERROR)
                return 1;
            WriteByteByByte(file, Pattern(200000, 3));
            // SIGKILL cannot be caught, so no clean-up code gets to run in the child. The empty
            // result in the folder must come from the way the bytes are written before the close.
            raise(SIGKILL);
            return 2;
        });
        EXPECT_EQ(result, 200 + SIGKILL);
        EXPECT_EQ(ReadBytes(Folder / "old.bin"), old);
        EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});
    }
}

// Opening never waits for the other end of a pipe: a pipe or socket is
// refused at once, also with a writer; writing needs a reader already there.
TEST_F(FileTest, PipesAndSocketsNeverMakeACallWait)
{
    const std::string fifo = Folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = Folder / "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed and one byte less than its size is copied, so the path keeps its
    // ending zero.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    EXPECT_EQ(RunChild([&] {
        if (_lopen(fifo.c_str(), OF_READ) != HFILE_ERROR)
            return 1;
        if (_lcreat(fifo.c_str(), 0) != HFILE_ERROR)
            return 2;
        // Linux opens a pipe for both directions without waiting. With a writer there, a plain
        // open for reading would succeed, so this refusal must rest on the file's type.
        const int writer = open(fifo.c_str(), O_RDWR);  // a writer (and a reader) now
        if (_lopen(fifo.c_str(), OF_READ) != HFILE_ERROR)
            return 3;
        close(writer);
        if (_lopen(socketPath.c_str(), OF_READ) != HFILE_ERROR)
            return 4;
        if (_lcreat(socketPath.c_str(), 0) != HFILE_ERROR)
            return 5;
        return 0;
    }),
              0)
        << "the child's first failed check; 214: a call blocked";
    close(listener);
    auto names = Folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pipe", "socket"}));
}

// Every name the system accepts: 255 bytes, accented or not, and a path
// just under the system's limit.
TEST_F(FileTest, TheLongestNamesCanBeSaved)
{
    // The letter takes two bytes in UTF-8, so 125 of them make 250 bytes, and ".bin" brings the
    // name to 254.
    std::string accented;
    while (accented.size() < 250)
        accented += "é";
    // Folders of up to 200 bytes, until a last name of at most 255 fills 4095.
    std::string deep = Folder.Path;
    // The second limit keeps a last name of at least 200 bytes. From a 20-byte folder, 19 parts of
    // 201 bytes with their slash give 3839, leaving 255 for the name. From 3700 bytes, the part is
    // cut to 193, giving 3894 and leaving 200.
    while (4095 - deep.size() - 1 > 255)
        deep += "/" + std::string(std::min<size_t>(200, 4095 - deep.size() - 202), 'd');
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    const std::string longest = deep + "/" + std::string(4095 - deep.size() - 1, 'x');
    ASSERT_EQ(longest.size(), 4095u);
    // Names this long leave no room to add anything, so a save that made its temporary name by
    // lengthening the final one would fail here.
    for (const std::string& path : {Folder / (std::string(251, 'a') + ".bin"), Folder / (accented + ".bin"), longest}) {
        SCOPED_TRACE(path.size());
        for (uint8_t seed : {1, 2}) {  // new, then over the old one
            EXPECT_TRUE(SaveBytes(path, Pattern(2048, seed)));
            EXPECT_EQ(ReadBytes(path), Pattern(2048, seed));
        }
    }
    // The two long names and the first of the nested folders.
    EXPECT_EQ(Folder.Names().size(), 3u);
    std::vector<std::string> inDeep;
    for (const auto& entry : std::filesystem::directory_iterator(deep))
        inDeep.push_back(entry.path().filename().string());
    EXPECT_EQ(inDeep, std::vector<std::string>{std::filesystem::path(longest).filename().string()});
}

TEST_F(FileTest, CannotCreateInAMissingFolderOrOverAFolder)
{
    ASSERT_EQ(mkdir((Folder / "sub").c_str(), 0755), 0);
    for (const std::string& path : {Folder / "missing/x.bin", Folder / "sub", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(_lcreat(path.c_str(), 0), HFILE_ERROR);
    }
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"sub"});
}

TEST_F(FileTest, CannotCreateInAReadOnlyFolder)
{
    const std::string sub = Folder / "ro";
    ASSERT_EQ(mkdir(sub.c_str(), 0555), 0);
    OpenFolderToEveryone();
    EXPECT_CHILD_PASSES(RunUnprivileged([&] { return _lcreat((sub + "/new.bin").c_str(), 0) == HFILE_ERROR ? 0 : 1; }));
    EXPECT_TRUE(std::filesystem::is_empty(sub));
}

// A folder we may write but not list: the save works, and what is in the
// folder, which we cannot see, stays (a dead writer's temporary file too).
TEST_F(FileTest, SavesIntoAFolderThatCannotBeListed)
{
    const std::string sub = Folder / "wx";
    ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
    // A child that has ended gives a process id no longer in use. It must be waited for, since
    // until then its id still counts as existing.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = ".zandrel-" + std::to_string(dead) + "-abcdefgh";
    WriteBytes(sub + "/" + gone, Pattern(10, 0));
    ASSERT_EQ(chmod((sub + "/" + gone).c_str(), 0666), 0);
    // Write and search permission without read: names can be created and opened, but not listed.
    // It is set last, after the parent has put its file in.
    ASSERT_EQ(chmod(sub.c_str(), 0333), 0);
    OpenFolderToEveryone();
    EXPECT_CHILD_PASSES(RunUnprivileged([&] {
        if (opendir(sub.c_str()))
            return 1;  // the folder can be listed after all
        return SaveBytes(sub + "/new.bin", Pattern(2048, 2)) ? 0 : 2;
    }));
    // Gives the parent its read permission back, which it needs for the listing below when it is
    // not root.
    ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sub))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{gone, "new.bin"}));
    EXPECT_EQ(ReadBytes(sub + "/new.bin"), Pattern(2048, 2));
}

// A file we may write but not replace (its folder is closed to us, or it
// belongs to someone else) is written in place, as a plain create would:
// same file, same owner. A failed write there puts the old bytes back.
TEST_F(FileTest, AFileThatCannotBeReplacedIsWrittenInPlace)
{
    // In `closed` no name can be added or removed. In `shared` it can, but when root runs the
    // tests the file is root's, and a replacement made by the child would change its owner.
    const std::string closed = Folder / "closed";
    const std::string shared = Folder / "shared";
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);  // whatever the umask
    OpenFolderToEveryone();
    for (const std::string& sub : {closed, shared}) {
        SCOPED_TRACE(sub);
        const std::string path = sub + "/old.bin";
        // 500 bytes lie under the limit of 1000 and the new 2048 lie over it, so the save fails
        // while the old contents can still be written back.
        const auto old = Pattern(500, 1);
        for (bool limited : {false, true}) {
            SCOPED_TRACE(limited ? "over the file-size limit" : "written");
            WriteBytes(path, old);
            ASSERT_EQ(chmod(path.c_str(), 0666), 0);
            chmod(sub.c_str(), sub == closed ? 0555 : 0777);
            struct stat before, after;
            ASSERT_EQ(stat(path.c_str(), &before), 0);
            EXPECT_CHILD_PASSES(RunUnprivileged([&] {
                const rlimit limit{1000, 1000};
                if (limited && setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 1;
                // The save must succeed without the limit and fail with it; either surprise
                // returns 2.
                return SaveBytes(path, Pattern(2048, 9)) == !limited ? 0 : 2;
            }));
            chmod(sub.c_str(), 0777);
            ASSERT_EQ(stat(path.c_str(), &after), 0);
            EXPECT_EQ(ReadBytes(path), limited ? old : Pattern(2048, 9));
            // A replacement would be another file with its own inode number; the same number shows
            // that the file itself was written.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, before.st_uid);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(sub))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"old.bin"});
        }
    }
}

TEST_F(FileTest, CannotReplaceAReadOnlyFile)
{
    // The folder is open to all, so the system would let the child swap the file for another. The
    // refusal has to come from the file's own mode.
    const std::string path = Folder / "locked.bin";
    WriteBytes(path, Pattern(10, 1));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    OpenFolderToEveryone();
    EXPECT_CHILD_PASSES(RunUnprivileged([&] { return _lcreat(path.c_str(), 0) == HFILE_ERROR ? 0 : 1; }));
    EXPECT_EQ(ReadBytes(path), Pattern(10, 1));
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"locked.bin"});
}

TEST_F(FileTest, SavingThroughALinkReplacesTheFileAndKeepsTheLink)
{
    ASSERT_EQ(mkdir((Folder / "real").c_str(), 0755), 0);
    const std::string real = Folder / "real/data.bin";
    WriteBytes(real, Pattern(3000, 1));
    // Relative targets count from the link's folder, not from the working directory. The second
    // link points to a file that does not exist yet, which the save must create there.
    ASSERT_EQ(symlink("real/data.bin", (Folder / "link.bin").c_str()), 0);
    ASSERT_EQ(symlink("real/new.bin", (Folder / "dangling.bin").c_str()), 0);

    for (const char* name : {"link.bin", "dangling.bin"}) {
        SCOPED_TRACE(name);
        const std::string link = Folder / name;
        EXPECT_TRUE(SaveBytes(link, Pattern(2048, 4)));
        struct stat st;
        // lstat looks at the link itself; stat would follow it and could not tell whether the link
        // had been replaced by a file.
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadBytes(link), Pattern(2048, 4));
    }
    EXPECT_EQ(ReadBytes(real), Pattern(2048, 4));
    EXPECT_EQ(ReadBytes(Folder / "real/new.bin"), Pattern(2048, 4));
    auto names = Folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dangling.bin", "link.bin", "real"}));
}

TEST_F(FileTest, WritesDevicesAndPipesInPlace)
{
    // Replacing by name would leave an ordinary file in the device's place when run as root; the
    // type check below rules that out.
    EXPECT_TRUE(SaveBytes("/dev/null", Pattern(2048, 0)));
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const std::string fifo = Folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // 100 bytes fit into the pipe's own buffer, so the save can finish before anything is read
    // from it.
    EXPECT_TRUE(SaveBytes(fifo, Pattern(100, 6)));
    // Larger than what was sent, so surplus bytes would show in the count.
    std::vector<uint8_t> got(200);
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_EQ(n, 100);
    got.resize(100);
    EXPECT_EQ(got, Pattern(100, 6));
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"pipe"});
}

// --- handles ---------------------------------------------------------------

TEST_F(FileTest, UnknownOrWrongHandlesAreRefused)
{
    const std::string path = Folder / "data.bin";
    WriteBytes(path, Pattern(10, 0));
    uint8_t byte = 0;
    EXPECT_EQ(_lclose(HFILE_ERROR), -1);
    EXPECT_EQ(_lclose(4321), -1);
    EXPECT_EQ(_lread(4321, &byte, 1), -1);
    EXPECT_EQ(_lwrite(4321, &byte, 1), -1);
    EXPECT_EQ(_lread(0, &byte, 1), -1) << "a descriptor this layer did not open";

    const HFILE reading = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(reading, HFILE_ERROR);
    // A handle works in one direction only: one from _lopen refuses writes, and one from _lcreat
    // refuses reads.
    EXPECT_EQ(_lwrite(reading, &byte, 1), -1);
    EXPECT_EQ(_lclose(reading), 0);
    EXPECT_EQ(_lclose(reading), -1) << "closed twice";

    const HFILE writing = _lcreat((Folder / "out.bin").c_str(), 0);
    ASSERT_NE(writing, HFILE_ERROR);
    EXPECT_EQ(_lread(writing, &byte, 1), -1);
    EXPECT_EQ(_lclose(writing), 0);
    EXPECT_EQ(_lread(writing, &byte, 1), -1) << "read after close";
}

TEST_F(FileTest, LeavesNoDescriptorOpen)
{
    const std::string path = Folder / "data.bin";
    WriteBytes(path, Pattern(5000, 0));
    ASSERT_EQ(mkdir((Folder / "sub").c_str(), 0755), 0);
    // Counted after the set-up, so only what the rounds leave behind can make a difference.
    const int before = OpenDescriptors();

    // Each round goes through saves and reads that work and opens that are refused, because a
    // refused folder may have been opened before its type was known. Three rounds make a leak add
    // up.
    for (int round = 0; round < 3; ++round) {
        int last = 0;
        const HFILE file = _lopen(path.c_str(), OF_READ);
        ReadByteByByte(file, last);
        _lclose(file);
        _lopen((Folder / "sub").c_str(), OF_READ);
        _lcreat((Folder / "sub").c_str(), 0);
        _lcreat((Folder / "missing/x").c_str(), 0);
        SaveBytes(path, Pattern(2048, 1));
        SaveBytes("/dev/null", Pattern(10, 1));
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
