// Spawn attributes for running a program as users run it: the signals that
// end a program at their default action, whatever the test process does with
// them, and none blocked.
#pragma once

#include <signal.h>
#include <spawn.h>

// Initialises `attributes`; the caller destroys them.
inline void InitAsUsersRunIt(posix_spawnattr_t& attributes)
{
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}
