// A process id that no process has, for what must tell live writers from
// gone ones.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// A child's, once it is reaped.
inline pid_t DeadProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}
