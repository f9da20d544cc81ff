// Byte-wise files over the file policy in its interactive mode. The handle
// is the descriptor; the table keeps each open handle's file and buffer.
#include "file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "files.h"

namespace {

constexpr size_t ReadBlock = 4096;
constexpr size_t WriteBlock = 64 * 1024;

struct TOpenFile {
    bool Reading = true;
    files::Reader In;
    files::Writer Out;
    // Reading: a block read ahead. Writing: bytes not yet handed to the policy.
    std::vector<unsigned char> Buffer;
    size_t Begin = 0;
    int PendingErrno = 0;  // a read failure met after some bytes were already handed out
    bool Failed = false;   // a write failed: the file is lost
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

bool Flush(TOpenFile& f)
{
    const bool ok = f.Out.Write(f.Buffer.data(), f.Buffer.size());
    f.Buffer.clear();
    return ok;
}

// Hands out buffered bytes; refills only when the buffer is empty.
// Out of line, so that the one-byte path of _lread stays a light call.
[[gnu::noinline]] int ReadBuffered(TOpenFile& f, unsigned char* out, size_t count)
{
    size_t copied = 0;
    while (copied < count) {
        if (f.Begin == f.Buffer.size()) {
            if (f.PendingErrno != 0)
                break;
            f.Buffer.resize(ReadBlock);
            const ssize_t n = f.In.Read(f.Buffer.data(), ReadBlock);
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

}  // namespace

HFILE _lopen(const char* path, int mode)
{
    if (!path || mode != OF_READ) {
        errno = EINVAL;
        return HFILE_ERROR;
    }
    auto entry = std::make_unique<TOpenFile>();
    if (!entry->In.Open(path, files::Mode::Interactive))
        return HFILE_ERROR;
    const int fd = entry->In.Descriptor();
    return Register(fd, std::move(entry));
}

HFILE _lcreat(const char* path, int /*attr*/)
{
    auto entry = std::make_unique<TOpenFile>();
    if (!entry->Out.Create(path, files::Mode::Interactive))
        return HFILE_ERROR;
    entry->Reading = false;
    entry->Buffer.reserve(WriteBlock);
    const int fd = entry->Out.Descriptor();
    return Register(fd, std::move(entry));
}

int _lread(HFILE file, void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || !f->Reading || (!buf && count > 0) || count > INT_MAX) {
        errno = EBADF;
        return -1;
    }
    // The program reads one byte per call: hand it out of the block at hand.
    if (count == 1 && f->Begin < f->Buffer.size()) {
        *static_cast<unsigned char*>(buf) = f->Buffer[f->Begin++];
        return 1;
    }
    return ReadBuffered(*f, static_cast<unsigned char*>(buf), count);
}

int _lwrite(HFILE file, const void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || f->Reading || (!buf && count > 0) || count > INT_MAX) {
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
    if (f->Buffer.size() >= WriteBlock && !Flush(*f)) {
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
    if (f->Reading)
        return f->In.Close() ? 0 : -1;
    const bool flushed = !f->Failed && Flush(*f);
    // Committed only when every byte was taken; otherwise the old file
    // stays as it was when the entry goes.
    return flushed && f->Out.Commit() ? 0 : -1;
}
