// Byte-wise files over POSIX descriptors. The handle is the descriptor; the
// table says what each open handle is for and what closing it must do.
#include "file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

enum class TFileKind { Read, Replace, InPlace };

struct TOpenFile {
    TFileKind Kind = TFileKind::Read;
    // Reading: the program asks for one byte per call, so read in blocks.
    static constexpr size_t BufferSize = 4096;
    std::unique_ptr<unsigned char[]> Buffer;
    size_t Begin = 0, End = 0;
    int PendingErrno = 0;  // a failure met after some bytes were already handed out
    // Replacing: the temporary file is renamed over Target when closed.
    std::string Temp;
    std::string Target;
    std::string Folder;
    bool Failed = false;
};

std::unordered_map<int, std::unique_ptr<TOpenFile>>& Files()
{
    static std::unordered_map<int, std::unique_ptr<TOpenFile>> files;
    return files;
}

TOpenFile* Find(HFILE file)
{
    auto it = Files().find(file);
    return it == Files().end() ? nullptr : it->second.get();
}

HFILE Register(int fd, std::unique_ptr<TOpenFile> entry)
{
    Files()[fd] = std::move(entry);
    return fd;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// Where a link that points nowhere would create its file, so that saving
// through it makes the file and keeps the link.
std::string FollowDanglingLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            return path;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : FolderOf(path) + "/" + target;
    }
    return path;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

int OpenRetrying(const char* path, int flags)
{
    int fd;
    do
        fd = open(path, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

HFILE CreateInPlace(const std::string& path, const struct stat& st)
{
    // A pipe must not be truncated (it cannot be), a device may ignore it.
    const int flags = O_WRONLY | O_CLOEXEC | (S_ISFIFO(st.st_mode) ? 0 : O_TRUNC);
    const int fd = OpenRetrying(path.c_str(), flags);
    if (fd < 0)
        return HFILE_ERROR;
    auto entry = std::make_unique<TOpenFile>();
    entry->Kind = TFileKind::InPlace;
    return Register(fd, std::move(entry));
}

HFILE CreateReplacing(const std::string& target, const struct stat* old)
{
    const std::string folder = FolderOf(target);
    std::string temp = folder + "/." + BaseOf(target) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return HFILE_ERROR;
    // Keep the old owner where allowed (only root may give a file away).
    if (old && fchown(fd, old->st_uid, old->st_gid) != 0) {
        // refused unless we are root: the new file then belongs to us
    }
    const mode_t mode = old ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(fd, mode) != 0) {
        const int saved = errno;
        close(fd);
        unlink(temp.c_str());
        errno = saved;
        return HFILE_ERROR;
    }
    auto entry = std::make_unique<TOpenFile>();
    entry->Kind = TFileKind::Replace;
    entry->Temp = std::move(temp);
    entry->Target = target;
    entry->Folder = folder;
    return Register(fd, std::move(entry));
}

void SyncFolder(const std::string& folder)
{
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Hands out buffered bytes; refills only when the buffer is empty.
int ReadBuffered(int fd, TOpenFile& f, unsigned char* out, size_t count)
{
    if (!f.Buffer)
        f.Buffer = std::make_unique<unsigned char[]>(TOpenFile::BufferSize);
    size_t copied = 0;
    while (copied < count) {
        if (f.Begin == f.End) {
            if (f.PendingErrno != 0)
                break;
            ssize_t n;
            do
                n = read(fd, f.Buffer.get(), TOpenFile::BufferSize);
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                f.PendingErrno = errno;
                break;
            }
            if (n == 0)
                break;
            f.Begin = 0;
            f.End = static_cast<size_t>(n);
        }
        const size_t take = std::min(count - copied, f.End - f.Begin);
        std::memcpy(out + copied, f.Buffer.get() + f.Begin, take);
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

bool WriteAll(int fd, const unsigned char* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HFILE _lopen(const char* path, int mode)
{
    if (!path || mode != OF_READ)
        return HFILE_ERROR;
    const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return HFILE_ERROR;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return HFILE_ERROR;
    }
    return Register(fd, std::make_unique<TOpenFile>());
}

HFILE _lcreat(const char* path, int /*attr*/)
{
    if (!path || !*path)
        return HFILE_ERROR;
    struct stat st;
    if (stat(path, &st) != 0) {
        if (errno != ENOENT)
            return HFILE_ERROR;
        // A new file, possibly at the end of a link that points nowhere yet.
        const std::string target = Absolute(FollowDanglingLinks(path));
        return CreateReplacing(target, nullptr);
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return HFILE_ERROR;
    }
    if (!S_ISREG(st.st_mode))
        return CreateInPlace(path, st);
    // Replace the file the links lead to, not the link itself.
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return HFILE_ERROR;
    const std::string target = resolved;
    std::free(resolved);
    // The folder may let us replace a file that we could not write ourselves.
    if (access(target.c_str(), W_OK) != 0)
        return HFILE_ERROR;
    return CreateReplacing(target, &st);
}

int _lread(HFILE file, void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || f->Kind != TFileKind::Read || (!buf && count > 0) || count > INT_MAX) {
        errno = EBADF;
        return -1;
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
    if (!WriteAll(file, static_cast<const unsigned char*>(buf), count)) {
        f->Failed = true;
        return -1;
    }
    return static_cast<int>(count);
}

int _lclose(HFILE file)
{
    auto it = Files().find(file);
    if (it == Files().end()) {
        errno = EBADF;
        return -1;
    }
    const std::unique_ptr<TOpenFile> f = std::move(it->second);
    Files().erase(it);

    bool ok = !f->Failed;
    if (f->Kind == TFileKind::Replace && ok && fsync(file) != 0)
        ok = false;
    // close releases the descriptor even when it reports an error: never retry it.
    if (close(file) != 0)
        ok = false;
    if (f->Kind != TFileKind::Replace)
        return ok ? 0 : -1;

    if (ok && rename(f->Temp.c_str(), f->Target.c_str()) != 0)
        ok = false;
    if (!ok) {
        const int saved = errno;
        unlink(f->Temp.c_str());
        errno = saved;
        return -1;
    }
    SyncFolder(f->Folder);
    return 0;
}
