/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The server gets the
 * write end as its -displayfd, and the parent waits at the read end until a whole line has come.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

std::optional<std::string> StartXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        // Set before exec, which keeps it, so the server gets SIGTERM when its parent ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy closed, a server that exits early ends the read at once instead of after the
    // 20 s wait.
    close(fds[1]);
    if (pid < 0)
        return std::nullopt;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
        char chunk[32];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Only a newline proves the number complete: "5\n" becomes ":5", while a bare "5" counts as a
    // failed start.
    if (number.find('\n') == std::string::npos)
        return std::nullopt;
    std::string name = ":";
    name += number.substr(0, number.find('\n'));
    return name;
}
