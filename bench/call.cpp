/*
 * Runs a command in a child process and takes its cost from the kernel's own accounting when it is
 * reaped, so the figures cover the process up to its exit.
 */
#include "call.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

std::optional<Usage> Run(const Command& command, const std::string& folder, int expected)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status, so WIFEXITED is asked first and such a call
    // counts as failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
        return std::nullopt;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    // Linux gives ru_maxrss in KiB: 1000 becomes 1024000 bytes.
    return Usage{seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss * 1024.0};
}

std::string Describe(const Command& command)
{
    std::string text;
    for (const std::string& a : command)
        text += (text.empty() ? "" : " ") + a;
    return text;
}
