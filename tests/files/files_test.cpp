// The file policy on a real folder: what both programs' files go through.
// The cases that both programs must meet alike are in file_cases_test.cpp;
// these are the library's own parts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "dead_process.h"
#include "files.h"
#include "temp_folder.h"
#include "temporary_p.h"
#include "testing_p.h"

namespace {

using files::Mode;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child with every signal at its default action, as a
// program starts; a call that blocks is ended by the alarm. The child's
// exit code, or 200 + the signal that ended it.
int RunChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (const int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
            signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        alarm(20);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes, Mode mode = Mode::Interactive)
{
    files::Writer out;
    return out.Create(path.c_str(), mode) && out.Write(bytes.data(), bytes.size()) && out.Commit();
}

class Files : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(Folder.Path.empty()); }
    TempFolder Folder;
};

// Any write of the process, not only the policy's (Qt writes its settings
// itself): at the default action the signal ends the program; ignored,
// the write fails with its error and the program goes on.
TEST_F(Files, IgnoredWriteSignalsMakeWriteErrors)
{
    const std::string path = Folder / "limited.bin";
    struct Case {
        const char* name;
        int signal;
        int error;
        std::function<int()> write;  // the errno of the first failed write
    };
    const Case cases[] = {
        {"past the file-size limit", SIGXFSZ, EFBIG,
         [&] {
             const rlimit limit{512, 512};
             setrlimit(RLIMIT_FSIZE, &limit);
             const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             const std::vector<uint8_t> bytes = Pattern(2048, 1);
             for (size_t done = 0; done < bytes.size();) {
                 const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                 if (n < 0)
                     return errno;
                 done += static_cast<size_t>(n);
             }
             return 0;
         }},
        {"into a pipe whose reader left", SIGPIPE, EPIPE,
         [] {
             int ends[2];
             if (pipe(ends) != 0)
                 return -1;
             close(ends[0]);
             const char byte = 0;
             return write(ends[1], &byte, 1) < 0 ? errno : 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunChild(c.write), 200 + c.signal) << "the default action";
        EXPECT_EQ(RunChild([&] {
                      files::IgnoreWriteSignals();
                      return c.write();
                  }),
                  c.error);
    }
}

// A process that holds the lock a writer holds on its temporary file, as
// a writer in another pid namespace would: its pid says nothing here.
class OtherWriter {
public:
    explicit OtherWriter(const std::string& path)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(Until) != 0)
            return;
        Pid = fork();
        if (Pid == 0) {
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            const char held = fd >= 0 && fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &held, 1);
            char none;
            close(Until[1]);
            (void)!read(Until[0], &none, 1);
            _exit(0);
        }
        close(ready[1]);
        char held = 0;
        Held = read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
        close(Until[0]);
    }
    ~OtherWriter()
    {
        close(Until[1]);
        if (Pid > 0)
            waitpid(Pid, nullptr, 0);
    }
    bool Held = false;

private:
    pid_t Pid = -1;
    int Until[2] = {-1, -1};
};

// Only our own pattern, only files of our own user with no other link, and
// only where no writer holds the file, whatever pid its name carries:
// anything else in the folder is someone's.
TEST_F(Files, ASaveRemovesOnlyTheTemporaryFilesNoWriterHolds)
{
    const std::string dead = std::to_string(DeadProcess());
    const std::string self = std::to_string(getpid());
    const std::vector<std::string> removed = {
        ".zandrel-" + dead + "-abcdefgh",  // its writer is gone
        ".zandrel-" + dead + "-0a1b2c3d",
        ".zandrel-" + self + "-abcdefgh",  // held by nobody, whatever its pid
        ".zandrel-1-abcdefgh",             // pid 1 runs, and holds nothing
    };
    std::vector<std::string> kept = {
        ".zandrel-" + dead + "-abcdefg",             // not our name: 7 letters
        ".zandrel-" + dead + "-abcdefghi",           // 9 letters
        ".zandrel-" + dead + "-ABCDEFGH",            // capitals
        ".zandrel-" + dead + "-abcdefgh.bin",        // a longer name
        ".zandrel-0" + dead + "-abcdefgh",           // a leading zero
        ".zandrel--abcdefgh",                        // no number
        ".zandrel-99999999999-abcdefgh",             // no process id
        ".zandrel-abcdefgh",                         // names without a process id
        ".zandrel-tool-a1b2c3",
        "zandrel-" + dead + "-abcdefgh",             // not hidden
        "image.bin",
    };
    for (const std::string& name : removed)
        WriteBytes(Folder / name, {1, 2, 3});
    for (const std::string& name : kept)
        WriteBytes(Folder / name, {4, 5, 6});
    // A hard link: the same file has another name, which a sweep must not empty.
    const std::string linked = ".zandrel-" + dead + "-hardlink";
    WriteBytes(Folder / linked, {7});
    ASSERT_EQ(link((Folder / linked).c_str(), (Folder / "someone.bin").c_str()), 0);
    kept.insert(kept.end(), {linked, "someone.bin"});
    if (geteuid() == 0) {
        const std::string others = ".zandrel-" + dead + "-otheruse";
        WriteBytes(Folder / others, {8});
        ASSERT_EQ(chown((Folder / others).c_str(), 65534, 65534), 0);
        kept.push_back(others);
    }
    const std::string folderNamed = ".zandrel-" + dead + "-folderzz";
    const std::string linkNamed = ".zandrel-" + dead + "-linkzzzz";
    ASSERT_EQ(mkdir((Folder / folderNamed).c_str(), 0755), 0);
    ASSERT_EQ(symlink("image.bin", (Folder / linkNamed).c_str()), 0);
    kept.insert(kept.end(), {folderNamed, linkNamed});
    // Held by a live writer whose pid is not ours (its name says a dead one),
    // and by this process through another open file.
    const OtherWriter other(Folder / (".zandrel-" + dead + "-heldelse"));
    ASSERT_TRUE(other.Held);
    const int here = open((Folder / (".zandrel-" + self + "-heldhere")).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(here, 0);
    ASSERT_TRUE(files::temporary::Hold(here));
    kept.insert(kept.end(), {".zandrel-" + dead + "-heldelse", ".zandrel-" + self + "-heldhere"});

    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        files::testing::UseUnnamedFiles(unnamed);
        EXPECT_TRUE(Save(Folder / "image.bin", Pattern(2048, 3)));
        files::testing::UseUnnamedFiles(true);
        EXPECT_EQ(Sorted(Folder.Names()), Sorted(kept));
        EXPECT_EQ(ReadBytes(Folder / "image.bin"), Pattern(2048, 3));
        EXPECT_EQ(ReadBytes(Folder / "someone.bin"), std::vector<uint8_t>{7});
        for (const std::string& name : removed)
            WriteBytes(Folder / name, {1, 2, 3});
    }
    close(here);
}

// A folder far longer than one listing call returns: the names of writers
// that are gone are found wherever they come, the others all stay.
TEST_F(Files, ASaveLooksThroughAFolderOfManyFiles)
{
    const std::string dead = std::to_string(DeadProcess());
    std::vector<std::string> kept = {"image.bin"};
    for (int i = 0; i < 3000; ++i) {
        kept.push_back("someone-else-" + std::to_string(i) + ".bin");
        WriteBytes(Folder / kept.back(), {});
        if (i % 150 == 0)
            WriteBytes(Folder / (".zandrel-" + dead + "-gone" + std::string(4, char('a' + i / 150))), {1});
    }
    WriteBytes(Folder / "image.bin", {});
    EXPECT_TRUE(Save(Folder / "image.bin", Pattern(2048, 3)));
    EXPECT_EQ(Sorted(Folder.Names()), Sorted(kept));
}

// a↔b, a link to itself, more links in a row than the system follows:
// refused as the system refuses them, and the links stay as they were.
TEST_F(Files, LinkLoopsAreRefusedAndTheLinksStay)
{
    ASSERT_EQ(symlink("b", (Folder / "a").c_str()), 0);
    ASSERT_EQ(symlink("a", (Folder / "b").c_str()), 0);
    ASSERT_EQ(symlink("self", (Folder / "self").c_str()), 0);
    for (int i = 0; i < 45; ++i)
        ASSERT_EQ(symlink(("c" + std::to_string(i + 1)).c_str(), (Folder / ("c" + std::to_string(i))).c_str()), 0);
    const auto before = Sorted(Folder.Names());
    for (const Mode mode : {Mode::Interactive, Mode::Stream}) {
        for (const char* name : {"a", "b", "self", "c0", "c4"}) {
            SCOPED_TRACE(name);
            files::Writer out;
            errno = 0;
            EXPECT_FALSE(out.Create((Folder / name).c_str(), mode));
            EXPECT_EQ(errno, ELOOP);
            files::Reader in;
            errno = 0;
            EXPECT_FALSE(in.Open((Folder / name).c_str(), mode));
            EXPECT_EQ(errno, ELOOP);
        }
    }
    EXPECT_EQ(Sorted(Folder.Names()), before);
    char target[16] = {};
    ASSERT_EQ(readlink((Folder / "a").c_str(), target, sizeof target - 1), 1);
    EXPECT_STREQ(target, "b");
    // Within the system's limit (40 links from c5), the chain's end is
    // written and it stays a chain.
    EXPECT_TRUE(Save(Folder / "c5", Pattern(100, 1)));
    EXPECT_EQ(ReadBytes(Folder / "c45"), Pattern(100, 1));
    struct stat st;
    ASSERT_EQ(lstat((Folder / "c5").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The command line reads a pipe like cat; the editor refuses one, which
// could keep it waiting.
TEST_F(Files, PipesAreStreamsOnlyOnTheCommandLine)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const auto bytes = Pattern(3000, 2);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), 3000);
    close(ends[1]);
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);

    files::Reader refused;
    EXPECT_FALSE(refused.Open(path.c_str(), Mode::Interactive));
    EXPECT_EQ(errno, ENXIO);

    files::Reader in;
    ASSERT_TRUE(in.Open(path.c_str(), Mode::Stream));
    std::string data;
    EXPECT_TRUE(in.ReadUpTo(2048, data));
    EXPECT_EQ(data.size(), 2049u) << "one byte past the limit tells it is too long";
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2049));
    EXPECT_TRUE(in.Close());
    close(ends[0]);

    // A FIFO with a writer there: a stream to the end.
    const std::string fifo = Folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_EQ(write(writer, bytes.data(), 100), 100);
    files::Reader stream;
    ASSERT_TRUE(stream.Open(fifo.c_str(), Mode::Stream));
    close(writer);
    EXPECT_TRUE(stream.ReadUpTo(2048, data));
    EXPECT_EQ(data.size(), 100u);
    EXPECT_FALSE(files::Reader().Open(fifo.c_str(), Mode::Interactive));
}

TEST_F(Files, FoldersAreRefusedInBothModes)
{
    for (const Mode mode : {Mode::Interactive, Mode::Stream}) {
        files::Reader in;
        EXPECT_FALSE(in.Open(Folder.Path.c_str(), mode));
        EXPECT_EQ(errno, EISDIR);
        files::Writer out;
        EXPECT_FALSE(out.Create(Folder.Path.c_str(), mode));
        EXPECT_EQ(errno, EISDIR);
    }
}

// Where the file system has no unnamed files the temporary file has a
// name from the start: a failed or abandoned save removes it.
TEST_F(Files, ANamedTemporaryFileNeverOutlivesItsSave)
{
    files::testing::UseUnnamedFiles(false);
    const auto old = Pattern(3000, 1);
    WriteBytes(Folder / "old.bin", old);
    {
        files::Writer abandoned;
        ASSERT_TRUE(abandoned.Create((Folder / "old.bin").c_str(), Mode::Stream));
        ASSERT_TRUE(abandoned.Write(old.data(), 10));
        EXPECT_EQ(Folder.Names().size(), 2u) << "the temporary file is there while it is written";
    }
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(ReadBytes(Folder / "old.bin"), old);
    EXPECT_EQ(RunChild([&] {
                  const rlimit limit{1000, 1000};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  files::IgnoreWriteSignals();
                  return Save(Folder / "old.bin", Pattern(2048, 5)) ? 1 : 0;
              }),
              0);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(ReadBytes(Folder / "old.bin"), old);
    EXPECT_TRUE(Save(Folder / "old.bin", Pattern(2048, 5)));
    EXPECT_EQ(ReadBytes(Folder / "old.bin"), Pattern(2048, 5));
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});
    files::testing::UseUnnamedFiles(true);
}

// An interrupt, a hang-up or a termination while a temporary name exists
// removes it, and the program still ends by that signal; a signal the
// program handles or ignores itself is left to it.
TEST_F(Files, AnEndingSignalRemovesTheTemporaryName)
{
    struct Case {
        const char* name;
        int signal;
        void (*before)(int);  // the program's own disposition, or nullptr
        int expected;         // RunChild's result
        bool removed;
    };
    const Case cases[] = {
        {"interrupt", SIGINT, nullptr, 200 + SIGINT, true},
        {"termination", SIGTERM, nullptr, 200 + SIGTERM, true},
        {"hang-up", SIGHUP, nullptr, 200 + SIGHUP, true},
        {"ignored", SIGTERM, SIG_IGN, 0, false},
        {"handled", SIGINT, [](int) {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = RunChild([&] {
            if (c.before)
                signal(c.signal, c.before);
            const int folder = open(Folder.Path.c_str(), O_RDONLY | O_DIRECTORY);
            const std::string name = files::temporary::NewName();
            const int fd = openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            if (fd < 0 || files::temporary::Remember(folder, name) < 0)
                return 1;
            raise(c.signal);
            return 0;
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(Folder.Names().empty(), c.removed);
        std::filesystem::remove_all(Folder.Path);
        std::filesystem::create_directory(Folder.Path);
    }
}

}  // namespace
