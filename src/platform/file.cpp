// Byte-wise files over POSIX descriptors. The handle is the descriptor; the
// table says what each open handle is for and what closing it must do.
#include "file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

enum class TFileKind {
    Read,     // anything readable but a folder, a pipe or a socket
    Replace,  // a new file beside the target that takes its name when complete
    InPlace,  // an existing file written over at close, its old bytes kept for a failure
    Stream,   // a device or a pipe, written as the bytes come
};

constexpr size_t ReadBlock = 4096;
constexpr size_t WriteBlock = 64 * 1024;
// How long a pipe's reader may leave a full pipe unread before the write fails.
constexpr int StreamPatienceMs = 5000;

struct TOpenFile {
    TFileKind Kind = TFileKind::Read;
    // Reading: a block read ahead. Writing: bytes not yet handed to the system.
    std::vector<unsigned char> Buffer;
    size_t Begin = 0;
    int PendingErrno = 0;  // a failure met after some bytes were already handed out
    // Writing.
    off_t Offset = 0;  // where Buffer goes in the file
    bool Failed = false;
    int Folder = -1;  // Replace: the target's folder, and the name in it
    std::string Base;
    bool Exists = false;                  // Replace: an old file has that name
    std::string Temp;                     // Replace where unnamed files are not supported
    std::vector<unsigned char> OldBytes;  // InPlace
};

// Indexed by descriptor: the program asks for one byte per call. Not a
// function's static, whose guard every call would test.
std::vector<std::unique_ptr<TOpenFile>> Files;

TOpenFile* Find(HFILE file)
{
    if (file < 0 || static_cast<size_t>(file) >= Files.size())
        return nullptr;
    return Files[static_cast<size_t>(file)].get();
}

HFILE Register(int fd, std::unique_ptr<TOpenFile> entry)
{
    if (entry->Kind != TFileKind::Read)
        entry->Buffer.reserve(WriteBlock);
    if (Files.size() <= static_cast<size_t>(fd))
        Files.resize(static_cast<size_t>(fd) + 1);
    Files[static_cast<size_t>(fd)] = std::move(entry);
    return fd;
}

std::unique_ptr<TOpenFile> Take(HFILE file)
{
    if (!Find(file))
        return nullptr;
    return std::move(Files[static_cast<size_t>(file)]);
}

int OpenRetrying(int folder, const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = openat(folder, path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void CloseKeepingErrno(int fd)
{
    const int saved = errno;
    close(fd);
    errno = saved;
}

// Runs a call that may write past the file-size limit or into a pipe whose
// reader left with SIGXFSZ and SIGPIPE held back, so that it fails with
// EFBIG or EPIPE instead of ending the program. A signal it raised is taken
// back before the old mask returns.
template <typename Call>
auto WithoutWriteSignals(Call call)
{
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    const auto result = call();
    const int saved = errno;
    sigset_t pending;
    if (sigpending(&pending) == 0) {
        for (const int sig : {SIGPIPE, SIGXFSZ}) {
            if (!sigismember(&pending, sig) || sigismember(&previous, sig))
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            const timespec now{0, 0};
            sigtimedwait(&one, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
    return result;
}

// A pipe stays non-blocking: a reader that stops reading fails the write
// after a while instead of freezing the program.
bool WaitWritable(int fd)
{
    pollfd ready{fd, POLLOUT, 0};
    const int r = poll(&ready, 1, StreamPatienceMs);
    if (r == 0)
        errno = EAGAIN;
    return r > 0 || errno == EINTR;
}

// Hands all bytes to `call` (a write that may take fewer), `done` of them
// already written.
template <typename Call>
bool WriteAll(int fd, const unsigned char* data, size_t count, Call call)
{
    for (size_t done = 0; done < count;) {
        const ssize_t n = WithoutWriteSignals([&] { return call(data + done, count - done, done); });
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && (errno == EINTR || (errno == EAGAIN && WaitWritable(fd))))
            continue;
        else {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
    }
    return true;
}

bool WriteAt(int fd, const unsigned char* data, size_t count, off_t offset)
{
    return WriteAll(fd, data, count, [&](const unsigned char* from, size_t n, size_t done) {
        return pwrite(fd, from, n, offset + static_cast<off_t>(done));
    });
}

bool WriteStream(int fd, const unsigned char* data, size_t count)
{
    return WriteAll(fd, data, count, [&](const unsigned char* from, size_t n, size_t) { return write(fd, from, n); });
}

bool Flush(int fd, TOpenFile& f)
{
    if (f.Buffer.empty())
        return true;
    const bool ok = f.Kind == TFileKind::Stream ? WriteStream(fd, f.Buffer.data(), f.Buffer.size())
                                                : WriteAt(fd, f.Buffer.data(), f.Buffer.size(), f.Offset);
    f.Offset += static_cast<off_t>(f.Buffer.size());
    f.Buffer.clear();
    return ok;
}

// A name for a temporary file, short whatever the target's length.
std::string TempName()
{
    static std::minstd_rand random(static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(getpid()));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".zandrel-";
    for (int i = 0; i < 8; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

// The file a save must write: links are followed, also one that points
// nowhere yet, so that saving through a link keeps the link.
std::filesystem::path Resolve(const char* path)
{
    namespace fs = std::filesystem;
    fs::path p = path;
    std::error_code ec;
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

int OpenFolder(const std::filesystem::path& target)
{
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const int fd = OpenRetrying(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // A folder we may write but not list: enough to create in, not to sync.
    return OpenRetrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

HFILE CreateReplacing(const std::filesystem::path& target, const struct stat* old)
{
    auto entry = std::make_unique<TOpenFile>();
    entry->Kind = TFileKind::Replace;
    entry->Exists = old != nullptr;
    entry->Base = target.filename().string();
    if (entry->Base.empty()) {
        errno = EISDIR;
        return HFILE_ERROR;
    }
    entry->Folder = OpenFolder(target);
    if (entry->Folder < 0)
        return HFILE_ERROR;
    // Unnamed until complete: nothing is left behind whatever happens.
    int fd = OpenRetrying(entry->Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int tries = 0; fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST) && tries < 100;
         ++tries) {
        // A file system without unnamed files: a named one, removed on failure.
        entry->Temp = TempName();
        fd = OpenRetrying(entry->Folder, entry->Temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (fd < 0 || (old && !TakeOver(fd, *old))) {
        const int saved = fd < 0 ? errno : EPERM;
        if (fd >= 0) {
            close(fd);
            if (!entry->Temp.empty())
                unlinkat(entry->Folder, entry->Temp.c_str(), 0);
        }
        close(entry->Folder);
        errno = saved;
        return HFILE_ERROR;
    }
    return Register(fd, std::move(entry));
}

// Where the file cannot be replaced, it is written over as a plain create
// would, but only at close, and with its old bytes at hand to put back.
HFILE CreateInPlace(const std::filesystem::path& target)
{
    const int fd = OpenRetrying(AT_FDCWD, target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return HFILE_ERROR;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        CloseKeepingErrno(fd);
        return HFILE_ERROR;
    }
    auto entry = std::make_unique<TOpenFile>();
    entry->Kind = TFileKind::InPlace;
    entry->OldBytes.resize(static_cast<size_t>(st.st_size));
    for (size_t done = 0; done < entry->OldBytes.size();) {
        const ssize_t n = pread(fd, entry->OldBytes.data() + done, entry->OldBytes.size() - done,
                                static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            CloseKeepingErrno(fd);
            return HFILE_ERROR;
        }
        if (n == 0) {
            entry->OldBytes.resize(done);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return Register(fd, std::move(entry));
}

// Without O_NONBLOCK, opening a pipe would wait for a reader; a pipe
// without one, or a socket, is refused at once (ENXIO).
HFILE CreateStream(const char* path)
{
    const int fd = OpenRetrying(AT_FDCWD, path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return HFILE_ERROR;
    struct stat st;
    if (fstat(fd, &st) != 0 || (!S_ISFIFO(st.st_mode) && fcntl(fd, F_SETFL, 0) != 0)) {
        CloseKeepingErrno(fd);
        return HFILE_ERROR;
    }
    if (S_ISREG(st.st_mode)) {
        close(fd);  // it became a plain file since it was looked at
        errno = EAGAIN;
        return HFILE_ERROR;
    }
    auto entry = std::make_unique<TOpenFile>();
    entry->Kind = TFileKind::Stream;
    return Register(fd, std::move(entry));
}

// Hands out buffered bytes; refills only when the buffer is empty.
// Out of line, so that the one-byte path of _lread stays a light call.
[[gnu::noinline]] int ReadBuffered(int fd, TOpenFile& f, unsigned char* out, size_t count)
{
    size_t copied = 0;
    while (copied < count) {
        if (f.Begin == f.Buffer.size()) {
            if (f.PendingErrno != 0)
                break;
            f.Buffer.resize(ReadBlock);
            ssize_t n;
            do
                n = read(fd, f.Buffer.data(), ReadBlock);
            while (n < 0 && errno == EINTR);
            f.Buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
            f.Begin = 0;
            if (n < 0)
                f.PendingErrno = errno;
            if (n <= 0)
                break;
        }
        const size_t take = std::min(count - copied, f.Buffer.size() - f.Begin);
        std::memcpy(out + copied, f.Buffer.data() + f.Begin, take);
        f.Begin += take;
        copied += take;
    }
    if (copied == 0 && f.PendingErrno != 0) {
        errno = f.PendingErrno;
        f.PendingErrno = 0;
        return -1;
    }
    return static_cast<int>(copied);
}

// The unnamed file takes the target's name; a name cannot be linked over,
// so an old file is replaced through a temporary name.
bool GiveName(int keep, const TOpenFile& f)
{
    const std::string source = "/proc/self/fd/" + std::to_string(keep);
    if (!f.Exists) {
        if (linkat(AT_FDCWD, source.c_str(), f.Folder, f.Base.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    std::string temp;
    for (int tries = 0;; ++tries) {
        temp = TempName();
        if (linkat(AT_FDCWD, source.c_str(), f.Folder, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST || tries == 100)
            return false;
    }
    if (renameat(f.Folder, temp.c_str(), f.Folder, f.Base.c_str()) == 0)
        return true;
    const int saved = errno;
    unlinkat(f.Folder, temp.c_str(), 0);
    errno = saved;
    return false;
}

int CloseReplacing(int fd, TOpenFile& f)
{
    bool ok = !f.Failed && Flush(fd, f) && fsync(fd) == 0;
    // A second reference keeps the unnamed file past close, so that a
    // failed close still keeps it from taking the name.
    int keep = -1;
    if (ok && f.Temp.empty()) {
        keep = OpenRetrying(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), O_PATH | O_CLOEXEC);
        ok = keep >= 0;
    }
    // close releases the descriptor even when it reports an error: never retry it.
    if (close(fd) != 0)
        ok = false;
    if (ok)
        ok = f.Temp.empty() ? GiveName(keep, f) : renameat(f.Folder, f.Temp.c_str(), f.Folder, f.Base.c_str()) == 0;
    const int saved = errno;
    if (keep >= 0)
        close(keep);
    if (!ok && !f.Temp.empty())
        unlinkat(f.Folder, f.Temp.c_str(), 0);
    if (ok)
        fsync(f.Folder);
    close(f.Folder);
    errno = saved;
    return ok ? 0 : -1;
}

void PutBack(int fd, const TOpenFile& f)
{
    const int saved = errno;
    if (WriteAt(fd, f.OldBytes.data(), f.OldBytes.size(), 0))
        ftruncate(fd, static_cast<off_t>(f.OldBytes.size()));
    fsync(fd);
    errno = saved;
}

int CloseInPlace(int fd, TOpenFile& f)
{
    bool ok = !f.Failed && Flush(fd, f) && ftruncate(fd, f.Offset) == 0 && fsync(fd) == 0;
    if (!ok)
        PutBack(fd, f);
    if (close(fd) != 0)
        ok = false;
    return ok ? 0 : -1;
}

}  // namespace

HFILE _lopen(const char* path, int mode)
{
    if (!path || mode != OF_READ) {
        errno = EINVAL;
        return HFILE_ERROR;
    }
    // Non-blocking, so that a pipe without a writer cannot hold the open.
    // Reads block again, but on a regular file, where the flag changes
    // nothing: one system call less for every image opened.
    const int fd = OpenRetrying(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return HFILE_ERROR;
    struct stat st;
    if (fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) != 0)) {
        CloseKeepingErrno(fd);
        return HFILE_ERROR;
    }
    if (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return HFILE_ERROR;
    }
    return Register(fd, std::make_unique<TOpenFile>());
}

HFILE _lcreat(const char* path, int /*attr*/)
{
    if (!path || !*path) {
        errno = ENOENT;
        return HFILE_ERROR;
    }
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT)
        return HFILE_ERROR;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return HFILE_ERROR;
    }
    if (exists && !S_ISREG(st.st_mode))
        return CreateStream(path);
    const std::filesystem::path target = Resolve(path);
    // A file that a plain create could not write is not replaced either.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return HFILE_ERROR;
    const HFILE file = CreateReplacing(target, exists ? &st : nullptr);
    if (file != HFILE_ERROR || !exists)
        return file;
    return CreateInPlace(target);
}

int _lread(HFILE file, void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || f->Kind != TFileKind::Read || (!buf && count > 0) || count > INT_MAX) {
        errno = EBADF;
        return -1;
    }
    // The program reads one byte per call: hand it out of the block at hand.
    if (count == 1 && f->Begin < f->Buffer.size()) {
        *static_cast<unsigned char*>(buf) = f->Buffer[f->Begin++];
        return 1;
    }
    return ReadBuffered(file, *f, static_cast<unsigned char*>(buf), count);
}

int _lwrite(HFILE file, const void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || f->Kind == TFileKind::Read || (!buf && count > 0) || count > INT_MAX) {
        errno = EBADF;
        return -1;
    }
    // Once a write failed the file is lost; later bytes must not pretend otherwise.
    if (f->Failed)
        return -1;
    const auto* bytes = static_cast<const unsigned char*>(buf);
    // The program writes one byte per call, into room kept for a block.
    if (count == 1)
        f->Buffer.push_back(*bytes);
    else
        f->Buffer.insert(f->Buffer.end(), bytes, bytes + count);
    if (f->Buffer.size() >= WriteBlock && !Flush(file, *f)) {
        f->Failed = true;
        return -1;
    }
    return static_cast<int>(count);
}

int _lclose(HFILE file)
{
    const std::unique_ptr<TOpenFile> f = Take(file);
    if (!f) {
        errno = EBADF;
        return -1;
    }
    switch (f->Kind) {
    case TFileKind::Replace:
        return CloseReplacing(file, *f);
    case TFileKind::InPlace:
        return CloseInPlace(file, *f);
    case TFileKind::Stream: {
        bool ok = !f->Failed && Flush(file, *f);
        if (close(file) != 0)
            ok = false;
        return ok ? 0 : -1;
    }
    case TFileKind::Read:
        break;
    }
    return close(file) == 0 ? 0 : -1;
}
