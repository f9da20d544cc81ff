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

// The process id in a temporary name of ours, or 0 for any other name.
pid_t WriterOf(const char* name)
{
    if (std::strncmp(name, Prefix, PrefixLength) != 0)
        return 0;
    const char* p = name + PrefixLength;
    if (*p < '1' || *p > '9')
        return 0;
    long long pid = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        pid = pid * 10 + (*p - '0');
        if (pid > INT_MAX)
            return 0;
    }
    if (*p++ != '-')
        return 0;
    for (size_t i = 0; i < RandomLength; ++i, ++p) {
        if (*p == 0 || !std::strchr(Letters, *p))
            return 0;
    }
    return *p == 0 ? static_cast<pid_t>(pid) : 0;
}

// No such process here: kill(0) answers ESRCH. A process of another user
// answers EPERM and counts as running.
bool Gone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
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

extern "C" void RemoveAndEnd(int sig)
{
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

// The entries are read by the system call itself: a directory stream
// would cost three calls more on every save.
void SweepDead(int folder)
{
    const int saved = errno;
    // A folder opened only to create in (O_PATH) cannot be listed: left alone.
    if (lseek(folder, 0, SEEK_SET) != 0) {
        errno = saved;
        return;
    }
    const pid_t self = getpid();
    alignas(dirent64) char entries[16384];
    ssize_t n;
    while ((n = getdents64(folder, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const pid_t pid = WriterOf(entry->d_name);
            if (pid == 0 || pid == self || !Gone(pid))
                continue;
            struct stat st;
            if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                unlinkat(folder, entry->d_name, 0);
        }
    }
    errno = saved;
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
