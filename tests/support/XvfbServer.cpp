#include "support/XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer (const std::string& screen)
{
    int ready[2];
    if (pipe2 (ready, O_CLOEXEC) != 0)
        return;
    const std::string readyDescriptor = std::to_string (ready[1]);
    const pid_t parent = getpid();

    pid = fork();
    if (pid == 0)
    {
        // Between fork and exec only async-signal-safe calls: the test program has threads running.
        if (prctl (PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit (127);
        const int quiet = open ("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2 (quiet, STDOUT_FILENO) < 0 || dup2 (quiet, STDERR_FILENO) < 0 || fcntl (ready[1], F_SETFD, 0) != 0)
            _exit (127);
        execlp ("Xvfb", "Xvfb", "-displayfd", readyDescriptor.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(), (char*) nullptr);
        _exit (127);
    }
    close (ready[1]);

    // Xvfb writes its display number once it takes connections; a failed start only closes the pipe.
    std::string number;
    pollfd readable { ready[0], POLLIN, 0 };
    char digit = 0;
    while (pid > 0 && poll (&readable, 1, 10000) == 1 && read (ready[0], &digit, 1) == 1 && digit != '\n')
        number += digit;
    close (ready[0]);
    if (digit == '\n' && ! number.empty())
        name = ":" + number;
    else
        stop();
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop()
{
    if (pid <= 0)
        return;
    kill (pid, SIGTERM);
    waitpid (pid, nullptr, 0);
    pid = -1;
}
