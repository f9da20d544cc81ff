#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files.h"
#include "io_p.h"
#include "temporary_p.h"
#include "testing_p.h"

namespace files {

namespace {

bool UnnamedFiles = true;

// The system's own limit on the links followed in one path.
constexpr int MaxLinks = 40;

// The file a save must write: links are followed, also one that points
// nowhere yet, so that saving through a link keeps the link.
bool Resolve(const char* path, std::string& target)
{
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hops == MaxLinks) {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string to(link, static_cast<size_t>(n));
        const size_t slash = target.rfind('/');
        target = to[0] == '/' || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
    }
}

int OpenFolder(const std::string& folder)
{
    const int fd = io::Open(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // A folder we may write but not list: enough to create in, not to sync.
    return io::Open(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The new file gets the old one's owner and mode; where the owner cannot be
// kept (only root may give a file away) it must not be replaced.
bool TakeOver(int fd, const struct stat& old)
{
    struct stat now;
    if (fstat(fd, &now) != 0)
        return false;
    const bool sameOwner = now.st_uid == old.st_uid && now.st_gid == old.st_gid;
    if (!sameOwner && fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // Most often the mode is already the old one (a new owner may have
    // cleared set-id bits, so then it is set again).
    if (sameOwner && (now.st_mode & 07777) == (old.st_mode & 07777))
        return true;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

std::string FdPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

void testing::UseUnnamedFiles(bool use)
{
    UnnamedFiles = use;
}

void IgnoreWriteSignals()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool WriteAll(int fd, const void* data, size_t count)
{
    return io::WriteAll(fd, static_cast<const unsigned char*>(data), count, -1, io::WaitForever);
}

Writer::~Writer()
{
    const int saved = errno;
    Abandon();
    errno = saved;
}

bool Writer::Create(const char* path, Mode mode)
{
    if (What != Kind::None) {
        errno = EBUSY;
        return false;
    }
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT)
        return false;  // a link loop (ELOOP) among others: the links stay as they are
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode))
        return CreateStream(path, mode);
    std::string target;
    if (!Resolve(path, target))
        return false;
    // Replacing needs only the folder's rights: a file that a plain create
    // could not write is not replaced either.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    if (CreateReplacing(target, exists ? &st : nullptr))
        return true;
    return exists && CreateInPlace(target);
}

// Opening a FIFO without O_NONBLOCK waits for a reader: an interactive
// program refuses one without a reader (ENXIO), as it refuses a socket.
bool Writer::CreateStream(const char* path, Mode mode)
{
    const bool interactive = mode == Mode::Interactive;
    const int fd = io::Open(AT_FDCWD, path, O_WRONLY | O_CLOEXEC | O_NOCTTY | (interactive ? O_NONBLOCK : 0));
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        io::CloseKeepingErrno(fd);
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        close(fd);  // it became a plain file since it was looked at
        errno = EAGAIN;
        return false;
    }
    Waits = interactive && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
    if (interactive && !Waits && fcntl(fd, F_SETFL, 0) != 0) {
        io::CloseKeepingErrno(fd);
        return false;
    }
    What = Kind::Stream;
    Fd = fd;
    return true;
}

bool Writer::CreateReplacing(const std::string& target, const struct stat* old)
{
    const size_t slash = target.rfind('/');
    Base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (Base.empty()) {
        errno = EISDIR;
        return false;
    }
    Folder = OpenFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash));
    if (Folder < 0)
        return false;
    temporary::SweepDead(Folder);
    // Unnamed until complete: nothing is left behind whatever happens.
    int fd = -1;
    errno = EOPNOTSUPP;
    if (UnnamedFiles)
        fd = io::Open(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int tries = 0; fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST) && tries < 100;
         ++tries) {
        // A file system without unnamed files: a named one, removed on failure.
        Temp = temporary::NewName();
        TempSlot = temporary::Remember(Folder, Temp);
        fd = io::Open(Folder, Temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            temporary::Forget(TempSlot);
            TempSlot = -1;
            const bool taken = errno == EEXIST;
            Temp.clear();
            if (!taken)
                break;
            errno = EEXIST;
        }
    }
    if (fd < 0 || (old && !TakeOver(fd, *old))) {
        const int saved = errno;
        Fd = fd;
        What = Kind::Replace;
        Abandon();
        errno = saved;
        return false;
    }
    What = Kind::Replace;
    Fd = fd;
    Exists = old != nullptr;
    Offset = 0;
    return true;
}

// Where the file cannot be replaced, it is written over as a plain create
// would, but only at Commit, with its old bytes at hand to put back.
bool Writer::CreateInPlace(const std::string& target)
{
    const int fd = io::Open(AT_FDCWD, target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EAGAIN;  // no longer the plain file it was when looked at
    else if (fcntl(fd, F_SETFL, 0) != 0)
        err = errno;
    if (err != 0) {
        close(fd);
        errno = err;
        return false;
    }
    OldBytes.resize(static_cast<size_t>(st.st_size));
    for (size_t done = 0; done < OldBytes.size();) {
        const ssize_t n = pread(fd, OldBytes.data() + done, OldBytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            io::CloseKeepingErrno(fd);
            OldBytes.clear();
            return false;
        }
        if (n == 0) {
            OldBytes.resize(done);
            break;
        }
        done += static_cast<size_t>(n);
    }
    What = Kind::InPlace;
    Fd = fd;
    return true;
}

bool Writer::Write(const void* data, size_t count)
{
    if (What == Kind::None) {
        errno = EBADF;
        return false;
    }
    if (FailedErrno != 0) {
        errno = FailedErrno;
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool ok = true;
    switch (What) {
    case Kind::Replace:
        ok = io::WriteAll(Fd, bytes, count, Offset, io::WaitForever);
        Offset += static_cast<off_t>(count);
        break;
    case Kind::InPlace:
        NewBytes.insert(NewBytes.end(), bytes, bytes + count);
        break;
    case Kind::Stream:
        ok = io::WriteAll(Fd, bytes, count, -1, Waits ? PatienceMs : io::WaitForever);
        break;
    case Kind::None:
        break;
    }
    if (!ok)
        FailedErrno = errno;
    return ok;
}

bool Writer::Commit()
{
    bool ok = false;
    switch (What) {
    case Kind::None:
        errno = EBADF;
        return false;
    case Kind::Replace:
        ok = CommitReplacing();
        break;
    case Kind::InPlace:
        ok = CommitInPlace();
        break;
    case Kind::Stream:
        ok = FailedErrno == 0;
        if (!ok)
            errno = FailedErrno;
        // close releases the descriptor even when it reports an error: never retry it.
        if (close(Fd) != 0)
            ok = false;
        Fd = -1;
        break;
    }
    const int saved = errno;
    Abandon();
    errno = saved;
    return ok;
}

// The unnamed file takes the target's name; a name cannot be linked over,
// so an old file is replaced through a temporary name.
bool Writer::GiveName(int keep)
{
    const std::string source = FdPath(keep);
    if (!Exists) {
        if (linkat(AT_FDCWD, source.c_str(), Folder, Base.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    std::string temp;
    int slot = -1;
    for (int tries = 0;; ++tries) {
        temp = temporary::NewName();
        slot = temporary::Remember(Folder, temp);
        if (linkat(AT_FDCWD, source.c_str(), Folder, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        temporary::Forget(slot);
        if (errno != EEXIST || tries == 100)
            return false;
    }
    const bool ok = renameat(Folder, temp.c_str(), Folder, Base.c_str()) == 0;
    const int saved = errno;
    if (!ok)
        unlinkat(Folder, temp.c_str(), 0);
    temporary::Forget(slot);
    errno = saved;
    return ok;
}

bool Writer::CommitReplacing()
{
    bool ok = FailedErrno == 0;
    if (!ok)
        errno = FailedErrno;
    ok = ok && fsync(Fd) == 0;
    // A second reference keeps the unnamed file past close, so that a
    // failed close still keeps it from taking the name.
    int keep = -1;
    if (ok && Temp.empty()) {
        keep = io::Open(AT_FDCWD, FdPath(Fd).c_str(), O_PATH | O_CLOEXEC);
        ok = keep >= 0;
    }
    if (close(Fd) != 0)
        ok = false;
    Fd = -1;
    if (ok)
        ok = Temp.empty() ? GiveName(keep) : renameat(Folder, Temp.c_str(), Folder, Base.c_str()) == 0;
    const int saved = errno;
    if (keep >= 0)
        close(keep);
    if (ok) {
        // The name is the file's now: nothing to remove on an interrupt.
        temporary::Forget(TempSlot);
        TempSlot = -1;
        Temp.clear();
        fsync(Folder);
    }
    errno = saved;
    return ok;
}

// The whole content in one write, then the truncation: a program killed
// between the two leaves the new content followed by the old one's tail,
// which no order of calls on a file written in place can avoid.
bool Writer::CommitInPlace()
{
    bool ok = FailedErrno == 0;
    if (!ok)
        errno = FailedErrno;
    ok = ok && io::WriteAll(Fd, NewBytes.data(), NewBytes.size(), 0, io::WaitForever) &&
         (NewBytes.size() >= OldBytes.size() || ftruncate(Fd, static_cast<off_t>(NewBytes.size())) == 0) &&
         fsync(Fd) == 0;
    if (!ok)
        PutBack();
    if (close(Fd) != 0)
        ok = false;
    Fd = -1;
    return ok;
}

void Writer::PutBack()
{
    const int saved = errno;
    // Best effort: the save has failed already and says so.
    if (io::WriteAll(Fd, OldBytes.data(), OldBytes.size(), 0, io::WaitForever) &&
        ftruncate(Fd, static_cast<off_t>(OldBytes.size())) != 0) {
    }
    fsync(Fd);
    errno = saved;
}

// Whatever was not committed leaves nothing behind: the unnamed file goes
// with its descriptor, a named one is removed.
void Writer::Abandon()
{
    if (Fd >= 0)
        close(Fd);
    if (!Temp.empty())
        unlinkat(Folder, Temp.c_str(), 0);
    temporary::Forget(TempSlot);
    if (Folder >= 0)
        close(Folder);
    What = Kind::None;
    Fd = -1;
    Waits = false;
    FailedErrno = 0;
    Offset = 0;
    Folder = -1;
    Base.clear();
    Exists = false;
    Temp.clear();
    TempSlot = -1;
    OldBytes.clear();
    NewBytes.clear();
}

}  // namespace files
