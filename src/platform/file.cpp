// Byte-wise files over the file policy in its interactive mode. The handle
// is the descriptor; the table keeps each open handle's file and block.
#include "file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "files.h"

file_detail::TByteWindow file_detail::Reading;
file_detail::TByteWindow file_detail::Writing;

namespace {

constexpr size_t ReadBlock = 4096;
constexpr size_t WriteBlock = 64 * 1024;

struct TOpenFile {
    explicit TOpenFile(size_t block) : Block(new unsigned char[block]), Next(Block.get()), End(Block.get()) {}

    bool Reading = true;
    files::Reader In;
    files::Writer Out;
    // Reading: a block read ahead, [Next, End) not handed out yet.
    // Writing: [Block, Next) not yet handed to the policy.
    // While the handle has its window, the window's Next is the one that counts.
    std::unique_ptr<unsigned char[]> Block;  // not zeroed: no byte of it is read before it is written
    unsigned char* Next;
    unsigned char* End;
    int PendingErrno = 0;  // a read failure met after some bytes were already handed out
    bool Failed = false;   // a write failed: the file is lost
};

// Indexed by descriptor. Not a function's static, whose guard every call
// would test.
std::vector<std::unique_ptr<TOpenFile>> Files;

TOpenFile* Find(HFILE file)
{
    if (file < 0 || static_cast<size_t>(file) >= Files.size())
        return nullptr;
    return Files[static_cast<size_t>(file)].get();
}

// The window's position goes back to its handle, which then has none.
void Park(file_detail::TByteWindow& w)
{
    if (TOpenFile* f = Find(w.File))
        f->Next = w.Next;
    w = {};
}

// Gives the handle's block to a window, whichever handle had it.
void Lend(file_detail::TByteWindow& w, HFILE file, TOpenFile& f, unsigned char* end)
{
    Park(w);
    w = {file, f.Next, end};
}

// What holds a file's position (its entry, or a window) is forgotten with
// the handle's number.
void ForgetWindows(HFILE file)
{
    for (file_detail::TByteWindow* w : {&file_detail::Reading, &file_detail::Writing}) {
        if (w->File == file)
            Park(*w);
    }
}

HFILE Register(int fd, std::unique_ptr<TOpenFile> entry)
{
    ForgetWindows(fd);
    if (Files.size() <= static_cast<size_t>(fd))
        Files.resize(static_cast<size_t>(fd) + 1);
    Files[static_cast<size_t>(fd)] = std::move(entry);
    return fd;
}

std::unique_ptr<TOpenFile> Take(HFILE file)
{
    ForgetWindows(file);
    if (!Find(file))
        return nullptr;
    return std::move(Files[static_cast<size_t>(file)]);
}

bool Flush(TOpenFile& f)
{
    const bool ok = f.Out.Write(f.Block.get(), static_cast<size_t>(f.Next - f.Block.get()));
    f.Next = f.Block.get();
    return ok;
}

// Hands out buffered bytes; refills only when the block is used up.
int ReadBuffered(TOpenFile& f, unsigned char* out, size_t count)
{
    size_t copied = 0;
    while (copied < count) {
        if (f.Next == f.End) {
            if (f.PendingErrno != 0)
                break;
            const ssize_t n = f.In.Read(f.Block.get(), ReadBlock);
            f.Next = f.Block.get();
            f.End = f.Next + std::max<ssize_t>(n, 0);
            if (n < 0)
                f.PendingErrno = errno;
            if (n <= 0)
                break;
        }
        const size_t take = std::min(count - copied, static_cast<size_t>(f.End - f.Next));
        std::memcpy(out + copied, f.Next, take);
        f.Next += take;
        copied += take;
    }
    if (copied == 0 && f.PendingErrno != 0) {
        errno = f.PendingErrno;
        f.PendingErrno = 0;
        return -1;
    }
    return static_cast<int>(copied);
}

// Takes the bytes into the block; a full block goes to the policy at once.
bool WriteBuffered(TOpenFile& f, const unsigned char* bytes, size_t count)
{
    const size_t held = static_cast<size_t>(f.Next - f.Block.get());
    if (count <= WriteBlock - held) {
        std::memcpy(f.Next, bytes, count);
        f.Next += count;
        return f.Next - f.Block.get() < static_cast<std::ptrdiff_t>(WriteBlock) || Flush(f);
    }
    // More than the block holds: what is held and the new bytes in one piece.
    std::vector<unsigned char> all(f.Block.get(), f.Next);
    all.insert(all.end(), bytes, bytes + count);
    f.Next = f.Block.get();
    return f.Out.Write(all.data(), all.size());
}

}  // namespace

HFILE _lopen(const char* path, int mode)
{
    if (!path || mode != OF_READ) {
        errno = EINVAL;
        return HFILE_ERROR;
    }
    auto entry = std::make_unique<TOpenFile>(ReadBlock);
    if (!entry->In.Open(path, files::Mode::Interactive))
        return HFILE_ERROR;
    const int fd = entry->In.Descriptor();
    return Register(fd, std::move(entry));
}

HFILE _lcreat(const char* path, int /*attr*/)
{
    auto entry = std::make_unique<TOpenFile>(WriteBlock);
    if (!entry->Out.Create(path, files::Mode::Interactive))
        return HFILE_ERROR;
    entry->Reading = false;
    const int fd = entry->Out.Descriptor();
    return Register(fd, std::move(entry));
}

int file_detail::Read(HFILE file, void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || !f->Reading || (!buf && count > 0) || count > INT_MAX) {
        errno = EBADF;
        return -1;
    }
    if (Reading.File == file)
        Park(Reading);
    const int n = ReadBuffered(*f, static_cast<unsigned char*>(buf), count);
    Lend(Reading, file, *f, f->End);
    return n;
}

int file_detail::Write(HFILE file, const void* buf, UINT count)
{
    TOpenFile* f = Find(file);
    if (!f || f->Reading || (!buf && count > 0) || count > INT_MAX) {
        errno = EBADF;
        return -1;
    }
    if (Writing.File == file)
        Park(Writing);
    // Once a write failed the file is lost; later bytes must not pretend otherwise.
    if (f->Failed)
        return -1;
    if (!WriteBuffered(*f, static_cast<const unsigned char*>(buf), count)) {
        f->Failed = true;
        return -1;
    }
    // The last byte of the block comes this way, so that the call that
    // fills it is the one that hands it on, and reports a failure.
    Lend(Writing, file, *f, f->Block.get() + WriteBlock - 1);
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
