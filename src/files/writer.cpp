#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "files.h"
#include "io_p.h"
#include "temporary_p.h"
#include "testing_p.h"

namespace files {

namespace {

bool UnnamedFiles = true;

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

// Extended attributes, an ACL among them, as far as the file system and
// the writer's rights allow: what cannot be kept is left.
void KeepAttributes(int fd, const std::string& old)
{
    std::vector<char> names(4096);
    ssize_t n;
    while ((n = listxattr(old.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
        const ssize_t wanted = listxattr(old.c_str(), nullptr, 0);
        if (wanted < 0)
            return;
        names.resize(static_cast<size_t>(wanted) + 1);
    }
    std::vector<char> value;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = getxattr(old.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = getxattr(old.c_str(), name, value.data(), value.size());
        if (got >= 0)
            fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0);
    }
}

// The path the system reached for an open file, split into its folder and
// its name.
bool Where(int fd, std::string& folder, std::string& base)
{
    char path[PATH_MAX];
    const ssize_t n = readlink(io::FdPath(fd).c_str(), path, sizeof path);
    if (n < 0)
        return false;
    if (static_cast<size_t>(n) == sizeof path || path[0] != '/') {
        errno = ENAMETOOLONG;
        return false;
    }
    const std::string whole(path, static_cast<size_t>(n));
    const size_t slash = whole.rfind('/');
    folder = slash == 0 ? "/" : whole.substr(0, slash);
    base = whole.substr(slash + 1);
    return true;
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
    return io::WriteAll(fd, static_cast<const unsigned char*>(data), count, -1, io::Forever);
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
    // One look, by the system: it follows the links, under its own
    // protections (fs.protected_symlinks), and what it reached is the file
    // whose owner and mode a replacement keeps, and the only one it may
    // replace. A link loop is ELOOP, and the links stay as they are.
    const int look = io::Open(AT_FDCWD, path, O_PATH | O_CLOEXEC);
    if (look < 0)
        return errno == ENOENT && CreateNew(path);
    struct stat st;
    bool ok = false;
    if (fstat(look, &st) != 0)
        ok = false;
    else if (S_ISDIR(st.st_mode))
        errno = EISDIR;
    else if (!S_ISREG(st.st_mode))
        ok = CreateStream(look, mode);
    else
        ok = CreateOver(look, st);
    io::CloseKeepingErrno(look);
    return ok;
}

// Nothing at the name, or a link to a file not there yet.
bool Writer::CreateNew(const char* path)
{
    struct stat st;
    if (lstat(path, &st) == 0)
        return S_ISLNK(st.st_mode) ? CreateThroughDanglingLink(path) : (errno = EAGAIN, false);
    return errno == ENOENT && CreateReplacing(path, nullptr, -1);
}

// The system follows the link and makes the file it names, where its
// protections let it; the file, empty, is then replaced like any other,
// and removed again if the save fails.
bool Writer::CreateThroughDanglingLink(const char* path)
{
    const int fd = io::Open(AT_FDCWD, path, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) != 0)
        ok = false;
    else if (!S_ISREG(st.st_mode))
        errno = EAGAIN;  // no longer the link it was when looked at
    else {
        ok = CreateOver(fd, st);
        Made = ok && st.st_size == 0;
    }
    io::CloseKeepingErrno(fd);
    return ok;
}

// Opening a FIFO without O_NONBLOCK waits for a reader: an interactive
// program refuses one without a reader (ENXIO), as it refuses a socket.
// Opened through the look, so that it is the file looked at.
bool Writer::CreateStream(int look, Mode mode)
{
    const bool interactive = mode == Mode::Interactive;
    const int fd = io::Open(AT_FDCWD, io::FdPath(look).c_str(),
                            O_WRONLY | O_CLOEXEC | O_NOCTTY | (interactive ? O_NONBLOCK : 0));
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        io::CloseKeepingErrno(fd);
        return false;
    }
    const bool waits = interactive && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
    if (interactive && !waits && fcntl(fd, F_SETFL, 0) != 0) {
        io::CloseKeepingErrno(fd);
        return false;
    }
    What = Kind::Stream;
    Fd = fd;
    // The patience counts from here: the whole save ends within it.
    Until = waits ? io::After(PatienceMs) : io::Forever;
    return true;
}

// A regular file, looked at through `look`.
bool Writer::CreateOver(int look, const struct stat& old)
{
    std::string folder, base;
    if (!Where(look, folder, base))
        return false;
    // Replacing needs only the folder's rights: a file that a plain create
    // could not write is not replaced either.
    if (faccessat(AT_FDCWD, io::FdPath(look).c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    if (CreateReplacing(folder + "/" + base, &old, look))
        return true;
    return errno != EAGAIN && CreateInPlace(look);
}

bool Writer::CreateReplacing(const std::string& target, const struct stat* old, int look)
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
    Exists = old != nullptr;
    if (old) {
        OldDevice = old->st_dev;
        OldInode = old->st_ino;
    }
    if (!StillTheOld()) {
        Abandon();
        errno = EAGAIN;
        return false;
    }
    temporary::Sweep(Folder);
    // Unnamed until complete: nothing is left behind whatever happens.
    int fd = -1;
    errno = EOPNOTSUPP;
    if (UnnamedFiles) {
        fd = io::Open(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Lock = io::Open(AT_FDCWD, io::FdPath(fd).c_str(), O_WRONLY | O_CLOEXEC);
            if (Lock < 0 || !temporary::Hold(Lock)) {
                io::CloseKeepingErrno(fd);
                fd = -1;
            }
        }
    }
    for (int tries = 0; fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST) && tries < 100;
         ++tries) {
        // A file system without unnamed files: a named one, removed on
        // failure, and held from the start; one that a sweep took before
        // it was held is left to the sweep, and another name is taken.
        Temp = temporary::NewName();
        TempSlot = temporary::Remember(Folder, Temp);
        fd = io::Open(Folder, Temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Lock = io::Open(AT_FDCWD, io::FdPath(fd).c_str(), O_WRONLY | O_CLOEXEC);
            struct stat st;
            if (Lock < 0)
                break;  // Abandon removes it
            if (temporary::Hold(Lock) && fstat(Lock, &st) == 0 && st.st_nlink > 0)
                break;
            close(Lock);
            Lock = -1;
            close(fd);
            fd = -1;
            errno = EEXIST;
        }
        temporary::Forget(TempSlot);
        TempSlot = -1;
        const bool taken = errno == EEXIST;
        Temp.clear();
        if (!taken)
            break;
    }
    if (fd >= 0 && Lock < 0) {
        io::CloseKeepingErrno(fd);
        fd = -1;
    }
    if (fd < 0 || (old && !TakeOver(fd, *old))) {
        const int saved = errno;
        Fd = fd;
        What = Kind::Replace;
        Abandon();
        errno = saved;
        return false;
    }
    if (old)
        KeepAttributes(fd, io::FdPath(look));
    What = Kind::Replace;
    Fd = fd;
    Offset = 0;
    return true;
}

// The name still leads to the file looked at (or, for a new file, to
// nothing): what the save keeps was taken from the file it replaces.
bool Writer::StillTheOld() const
{
    struct stat now;
    if (fstatat(Folder, Base.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return !Exists && errno == ENOENT;
    return Exists && now.st_dev == OldDevice && now.st_ino == OldInode;
}

// Where the file cannot be replaced, it is written over as a plain create
// would, but only at Commit, with its old bytes at hand to put back.
// Opened through the look, so that it is the file looked at.
bool Writer::CreateInPlace(int look)
{
    const int fd = io::Open(AT_FDCWD, io::FdPath(look).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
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
        ok = io::WriteAll(Fd, bytes, count, Offset, io::Forever);
        Offset += static_cast<off_t>(count);
        break;
    case Kind::InPlace:
        NewBytes.insert(NewBytes.end(), bytes, bytes + count);
        break;
    case Kind::Stream:
        ok = io::WriteAll(Fd, bytes, count, -1, Until);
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

// The name goes to the new file only while it still leads to the file
// looked at: one that took its place meanwhile (a link swapped in) is not
// replaced, and keeps what is its own. A new file takes a name that is
// still free. The unnamed file cannot be linked over a name, so an old
// file is replaced through a temporary name.
bool Writer::GiveName()
{
    const auto refused = [] {
        errno = EAGAIN;
        return false;
    };
    if (!Temp.empty()) {
        if (!StillTheOld())
            return refused();
        if (Exists)
            return renameat(Folder, Temp.c_str(), Folder, Base.c_str()) == 0;
        if (renameat2(Folder, Temp.c_str(), Folder, Base.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        return errno == EINVAL && renameat(Folder, Temp.c_str(), Folder, Base.c_str()) == 0;
    }
    const std::string source = io::FdPath(Lock);
    if (!Exists)
        return linkat(AT_FDCWD, source.c_str(), Folder, Base.c_str(), AT_SYMLINK_FOLLOW) == 0;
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
    const bool ok = StillTheOld() ? renameat(Folder, temp.c_str(), Folder, Base.c_str()) == 0 : refused();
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
    // The lock's descriptor keeps the unnamed file past close, so that a
    // failed close still keeps it from taking the name.
    if (close(Fd) != 0)
        ok = false;
    Fd = -1;
    ok = ok && GiveName();
    if (ok) {
        // The name is the file's now: nothing to remove on an interrupt.
        temporary::Forget(TempSlot);
        TempSlot = -1;
        Temp.clear();
        Made = false;
        const int saved = errno;
        fsync(Folder);
        errno = saved;
    }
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
    {
        const temporary::HeldSignals held;
        ok = ok && io::WriteAll(Fd, NewBytes.data(), NewBytes.size(), 0, io::Forever) &&
             (NewBytes.size() >= OldBytes.size() || ftruncate(Fd, static_cast<off_t>(NewBytes.size())) == 0);
        if (!ok)
            PutBack();
    }
    if (ok && fsync(Fd) != 0)
        ok = false;
    if (close(Fd) != 0)
        ok = false;
    Fd = -1;
    return ok;
}

void Writer::PutBack()
{
    const int saved = errno;
    // Best effort: the save has failed already and says so.
    if (io::WriteAll(Fd, OldBytes.data(), OldBytes.size(), 0, io::Forever) &&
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
    if (Made) {
        struct stat now;
        if (fstatat(Folder, Base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == OldDevice &&
            now.st_ino == OldInode && now.st_size == 0)
            unlinkat(Folder, Base.c_str(), 0);
    }
    if (Lock >= 0)
        close(Lock);
    if (Folder >= 0)
        close(Folder);
    What = Kind::None;
    Fd = -1;
    Until = io::Forever;
    FailedErrno = 0;
    Offset = 0;
    Folder = -1;
    Base.clear();
    Exists = false;
    OldDevice = 0;
    OldInode = 0;
    Made = false;
    Lock = -1;
    Temp.clear();
    TempSlot = -1;
    OldBytes.clear();
    NewBytes.clear();
}

}  // namespace files
