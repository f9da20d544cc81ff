// The one file policy of the editor and of zandrel-tool: read up to a
// limit, refuse a folder, never leave a program waiting where it must not
// wait, and write a file whole.
//
// Writing never loses the old file: a regular file is written into an
// unnamed file beside it, which takes the name only once every byte reached
// the disk, with the old file's owner, mode, extended attributes and ACL; a
// symbolic link is followed, by the system and under its protections, and
// stays. The file looked at is the one replaced: if another takes its name
// meanwhile, the save is refused. A file that may be written but not
// replaced (its folder is closed to the writer, or its owner could not be
// kept) is written in place: the whole content in one write at Commit, then
// the truncation, an interrupt, a hang-up or a termination held back until
// it is done, and the old bytes put back if that fails. Only a kill can cut
// a write in place. A temporary name is locked by its writer while it
// exists; every save removes the writer's user's temporary files that no
// writer holds, and an interrupt or a termination removes the writer's own
// before the program ends.
//
// Functions return false (or -1) with errno set, like the system calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace files {

// How a program meets the files that are not plain files.
enum class Mode {
    // The editor: no call waits for the other end. A pipe or a socket is
    // refused at once (ENXIO); a device is read and written without
    // blocking and fails (EAGAIN) once the open, or the save, has waited
    // for it PatienceMs in all.
    Interactive,
    // The command line: pipes, FIFOs and devices are streams, read and
    // written as the bytes come, like cat; opening a FIFO waits for its
    // other end.
    Stream,
};

// How long an interactive program waits for a pipe or a device, in all,
// from the open or create to the last byte.
constexpr int PatienceMs = 5000;

// For the whole process, once at start-up: a write past the file-size
// limit or into a pipe whose reader left fails (EFBIG, EPIPE) instead of
// ending the program, whoever writes (the program's libraries too).
void IgnoreWriteSignals();

class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // A folder is refused (EISDIR) in both modes.
    bool Open(const char* path, Mode mode);
    // Bytes read, 0 at the end, -1 on failure.
    ssize_t Read(void* buf, size_t count);
    // Appends to `data` until the end or `limit` + 1 bytes: one byte past
    // the limit is enough to know the file is too long.
    bool ReadUpTo(size_t limit, std::string& data);
    bool Close();

    int Descriptor() const { return Fd; }

private:
    int Fd = -1;
    // Non-blocking: when a read that would block gives up.
    std::chrono::steady_clock::time_point Until = std::chrono::steady_clock::time_point::max();
};

class Writer {
public:
    Writer() = default;
    // Without a successful Commit nothing has changed on disk.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A folder (EISDIR), a symbolic link loop (ELOOP) and a file the user
    // may not write (EACCES) are refused.
    bool Create(const char* path, Mode mode);
    // Bytes may be held back until Commit. Once a write failed, the file is
    // lost and every later call fails.
    bool Write(const void* data, size_t count);
    // True only when the whole file is in place.
    bool Commit();

    int Descriptor() const { return Fd; }

private:
    enum class Kind { None, Replace, InPlace, Stream };

    bool CreateStream(int look, Mode mode);
    bool CreateNew(const char* path);
    bool CreateThroughDanglingLink(const char* path);
    bool CreateOver(int look, const struct stat& old);
    bool CreateReplacing(const std::string& target, const struct stat* old, int look);
    bool CreateInPlace(int look);
    bool StillTheOld() const;
    bool GiveName();
    bool CommitReplacing();
    bool CommitInPlace();
    void PutBack();
    void Abandon();

    Kind What = Kind::None;
    int Fd = -1;
    // Stream: when a write that would block gives up.
    std::chrono::steady_clock::time_point Until = std::chrono::steady_clock::time_point::max();
    int FailedErrno = 0;
    off_t Offset = 0;  // Replace: where the next bytes go
    // Replace: the target's folder and name, and the file found there,
    // which alone may be replaced.
    int Folder = -1;
    std::string Base;
    bool Exists = false;
    dev_t OldDevice = 0;
    ino_t OldInode = 0;
    // The target was made empty by this save (a link to a missing file is
    // followed by the system, which makes it): removed if the save fails.
    bool Made = false;
    // Replace: a second open of the temporary file, which holds its lock
    // and keeps an unnamed one past Fd's close.
    int Lock = -1;
    // The temporary's name where the file system has no unnamed files.
    std::string Temp;
    int TempSlot = -1;  // the temporary's removal on an interrupt
    // InPlace: the old content, for a failure, and the new one, written at Commit.
    std::vector<unsigned char> OldBytes;
    std::vector<unsigned char> NewBytes;
};

// Hands every byte to an open descriptor (the tool's standard output),
// through interrupted and partial writes.
bool WriteAll(int fd, const void* data, size_t count);

}  // namespace files
