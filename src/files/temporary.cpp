#include "temporary_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <random>

#include "io_p.h"

namespace files::temporary {

namespace {

constexpr char Prefix[] = ".zandrel-";
constexpr size_t PrefixLength = sizeof Prefix - 1;
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t RandomLength = 8;

// Whether a name has exactly our pattern.
bool Ours(const char* name)
{
    if (std::strncmp(name, Prefix, PrefixLength) != 0)
        return false;
    const char* p = name + PrefixLength;
    if (*p < '1' || *p > '9')
        return false;
    long long pid = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        pid = pid * 10 + (*p - '0');
        if (pid > INT_MAX)
            return false;
    }
    if (*p++ != '-')
        return false;
    for (size_t i = 0; i < RandomLength; ++i, ++p) {
        if (*p == 0 || !std::strchr(Letters, *p))
            return false;
    }
    return *p == 0;
}

// What a signal handler may read: a name is published (Armed) only once
// it is complete.
enum SlotState : int { Free, Filling, Armed };

struct Slot {
    std::atomic<int> State{Free};
    std::atomic<int> Folder{-1};
    char Name[64] = {};
};

Slot Slots[4];
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While held, the first ending signal that came; it ends the program once
// the hold is over. A handler runs on any thread: blocking the signals in
// the writing one would not keep another from taking the default action.
std::atomic<bool> Holding{false};
std::atomic<int> Held{0};

extern "C" void RemoveAndEnd(int sig)
{
    if (Holding.load()) {
        int none = 0;
        Held.compare_exchange_strong(none, sig);
        return;
    }
    for (Slot& s : Slots) {
        if (s.State.load() == Armed)
            unlinkat(s.Folder.load(), s.Name, 0);
    }
    // The default action ends the program once this handler returns, with
    // the status a shell expects of that signal (130 for an interrupt).
    signal(sig, SIG_DFL);
    raise(sig);
}

// Only where the signal would end the program anyway: a handler of the
// program's own, or an ignored signal, stays as it is. Looked at for every
// name, as the program may have set a signal back since.
void Install()
{
    struct sigaction removing {};
    removing.sa_handler = RemoveAndEnd;
    sigemptyset(&removing.sa_mask);
    for (const int sig : EndingSignals)
        sigaddset(&removing.sa_mask, sig);
    removing.sa_flags = SA_RESTART;
    for (const int sig : EndingSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
            sigaction(sig, &removing, nullptr);
    }
}

// Looked at without following a link, then opened and checked to be the
// same file: what is opened is never a device, nor someone else's. The
// read lock is refused while the writer holds its own; once it is ours, no
// writer can take the file again, and the name is checked once more.
void RemoveUnheld(int folder, const char* name, uid_t self)
{
    struct stat seen;
    if (fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != self || seen.st_nlink != 1)
        return;
    const int fd = io::Open(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened, now;
    struct flock whole {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
        fcntl(fd, F_OFD_SETLK, &whole) == 0 && fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == seen.st_dev && now.st_ino == seen.st_ino)
        unlinkat(folder, name, 0);
    close(fd);
}

}  // namespace

std::string NewName()
{
    static std::minstd_rand random(static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(getpid()) ^
                                   static_cast<unsigned>(clock()));
    std::string name = Prefix + std::to_string(getpid()) + "-";
    for (size_t i = 0; i < RandomLength; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

bool Hold(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // A file system without such locks: the temporary file is not held,
    // and no sweep can take it either.
    return fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

// The entries are read by the system call itself: a directory stream
// would cost three calls more on every save.
void Sweep(int folder)
{
    const int saved = errno;
    // A folder opened only to create in (O_PATH) cannot be listed: left alone.
    if (lseek(folder, 0, SEEK_SET) != 0) {
        errno = saved;
        return;
    }
    const uid_t self = geteuid();
    alignas(dirent64) char entries[16384];
    ssize_t n;
    while ((n = getdents64(folder, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (Ours(entry->d_name))
                RemoveUnheld(folder, entry->d_name, self);
        }
    }
    errno = saved;
}

HeldSignals::HeldSignals()
{
    Install();
    Holding.store(true);
}

HeldSignals::~HeldSignals()
{
    Holding.store(false);
    if (const int sig = Held.exchange(0))
        RemoveAndEnd(sig);
}

int Remember(int folder, const std::string& name)
{
    if (name.size() >= sizeof Slots[0].Name)
        return -1;
    Install();
    for (size_t i = 0; i < std::size(Slots); ++i) {
        int expected = Free;
        if (!Slots[i].State.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(Slots[i].Name, name.c_str(), name.size() + 1);
        Slots[i].Folder.store(folder);
        Slots[i].State.store(Armed);
        return static_cast<int>(i);
    }
    return -1;
}

void Forget(int slot)
{
    if (slot >= 0)
        Slots[static_cast<size_t>(slot)].State.store(Free);
}

}  // namespace files::temporary
