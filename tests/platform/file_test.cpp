// The byte-wise file layer on a real folder, with failures that the
// operating system itself produces.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "temp_folder.h"

namespace {

constexpr int NobodyId = 65534;
constexpr int CannotDropPrivileges = 125;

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
    while ((last = _lread(file, &byte, 1)) == 1)
        bytes.push_back(byte);
    return bytes;
}

// Writes one byte per call; returns the index of the first failed write, or -1.
int WriteByteByByte(HFILE file, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        if (_lwrite(file, &bytes[i], 1) == -1)
            return static_cast<int>(i);
    return -1;
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR)
        return false;
    const bool written = WriteByteByByte(file, bytes) == -1;
    return _lclose(file) == 0 && written;
}

int OpenDescriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// Runs `body` in a child process that cannot bypass permission checks (root
// drops to nobody there); its result is the child's exit code.
int RunUnprivileged(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            _exit(CannotDropPrivileges);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

#define EXPECT_CHILD_PASSES(result)                                                       \
    do {                                                                                  \
        const int code_ = (result);                                                       \
        if (code_ == CannotDropPrivileges)                                                \
            GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";  \
        EXPECT_EQ(code_, 0) << "the child's first failed check";                          \
    } while (false)

class FileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(Folder.Path.empty()); }
    // The unprivileged child must be able to reach the folder.
    void OpenFolderToEveryone() { ASSERT_EQ(chmod(Folder.Path.c_str(), 0777), 0); }

    TempFolder Folder;
};

// --- reading ---------------------------------------------------------------

TEST_F(FileTest, ReadsEveryByteOneByOneThenReportsTheEnd)
{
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
    for (UINT block : {3u, 4096u, 5000u, 20000u}) {
        SCOPED_TRACE(block);
        const HFILE file = _lopen(path.c_str(), OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
        std::vector<uint8_t> got, chunk(block);
        int n;
        while ((n = _lread(file, chunk.data(), block)) > 0)
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(_lclose(file), 0);
    }
}

TEST_F(FileTest, CannotOpenWhatIsMissingOrAFolder)
{
    ASSERT_EQ(mkdir((Folder / "sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink((Folder / "sub").c_str(), (Folder / "link-to-sub").c_str()), 0);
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
    EXPECT_CHILD_PASSES(RunUnprivileged([&] { return _lopen(path.c_str(), OF_READ) == HFILE_ERROR ? 0 : 1; }));
}

TEST_F(FileTest, AFailedReadReturnsMinusOne)
{
    // Address 0 of our own memory is never mapped: the kernel answers EIO.
    const HFILE file = _lopen("/proc/self/mem", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    uint8_t byte = 0;
    EXPECT_EQ(_lread(file, &byte, 1), -1);
    EXPECT_EQ(_lclose(file), 0);
}

// --- writing ---------------------------------------------------------------

TEST_F(FileTest, WritesANewFileWithTheUsualMode)
{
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
    WriteBytes(path, Pattern(5000, 1));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const auto bytes = Pattern(2048, 9);
    EXPECT_TRUE(SaveBytes(path, bytes));

    EXPECT_EQ(ReadBytes(path), bytes);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});
}

TEST_F(FileTest, TheOldFileStaysUntilTheNewOneIsComplete)
{
    const std::string path = Folder / "old.bin";
    const auto old = Pattern(3000, 1);
    WriteBytes(path, old);
    const HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(WriteByteByByte(file, Pattern(100, 2)), -1);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadBytes(path), Pattern(100, 2));
}

TEST_F(FileTest, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile)
{
    const std::string path = Folder / "old.bin";
    const auto old = Pattern(3000, 1);
    WriteBytes(path, old);

    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(1);
        const HFILE file = _lcreat(path.c_str(), 0);
        if (file == HFILE_ERROR)
            _exit(2);
        if (WriteByteByByte(file, Pattern(2048, 7)) != 1000)
            _exit(3);
        uint8_t byte = 0;
        if (_lwrite(file, &byte, 1) != -1)
            _exit(4);  // a failed file takes no more bytes
        _exit(_lclose(file) == -1 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 setrlimit, 2 _lcreat, 3 first failing write, 4 write after failure, 5 _lclose";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Folder.Names(), std::vector<std::string>{"old.bin"});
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
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    WriteBytes(sub + "/old.bin", Pattern(10, 1));
    ASSERT_EQ(chmod((sub + "/old.bin").c_str(), 0666), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    OpenFolderToEveryone();
    EXPECT_CHILD_PASSES(RunUnprivileged([&] {
        if (_lcreat((sub + "/new.bin").c_str(), 0) != HFILE_ERROR)
            return 1;
        // Writable itself, but it can only be replaced through its folder.
        if (_lcreat((sub + "/old.bin").c_str(), 0) != HFILE_ERROR)
            return 2;
        return 0;
    }));
    EXPECT_EQ(ReadBytes(sub + "/old.bin"), Pattern(10, 1));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sub))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.bin"});
    chmod(sub.c_str(), 0755);  // so that the folder can be removed
}

TEST_F(FileTest, CannotReplaceAReadOnlyFile)
{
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
    ASSERT_EQ(symlink("real/data.bin", (Folder / "link.bin").c_str()), 0);
    ASSERT_EQ(symlink("real/new.bin", (Folder / "dangling.bin").c_str()), 0);

    for (const char* name : {"link.bin", "dangling.bin"}) {
        SCOPED_TRACE(name);
        const std::string link = Folder / name;
        EXPECT_TRUE(SaveBytes(link, Pattern(2048, 4)));
        struct stat st;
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
    EXPECT_TRUE(SaveBytes("/dev/null", Pattern(2048, 0)));
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const std::string fifo = Folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(SaveBytes(fifo, Pattern(100, 6)));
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
    const int before = OpenDescriptors();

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
