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
    // Display numbers away from :0, where JUCE looks when DISPLAY is unset (a test process without a
    // display must not find another test's server there), from xvfb-run's (:99 up) and, by the
    // process ID, from the other test processes' own. A number in use makes Xvfb quit at once.
    const int first = 1000 + (int) (getpid() % 50000);
    for (int number = first; number < first + 20 && name.empty(); ++number)
        start (number, screen);
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::start (int number, const std::string& screen)
{
    int ready[2];
    if (pipe2 (ready, O_CLOEXEC) != 0)
        return;
    const std::string display = ":" + std::to_string (number), readyDescriptor = std::to_string (ready[1]);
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
        execlp ("Xvfb", "Xvfb", display.c_str(), "-displayfd", readyDescriptor.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                (char*) nullptr);
        _exit (127);
    }
    close (ready[1]);

    // Xvfb writes the display number and a line end once it takes connections, and quits if it cannot
    // write them all; a failed start only closes the pipe.
    pollfd readable { ready[0], POLLIN, 0 };
    std::string written;
    char next = 0;
    while (pid > 0 && next != '\n' && poll (&readable, 1, 10000) == 1 && read (ready[0], &next, 1) == 1)
        written += next;
    close (ready[0]);
    if (written == std::to_string (number) + "\n")
        name = display;
    else
        stop();
}

void XvfbServer::stop()
{
    if (pid <= 0)
        return;
    kill (pid, SIGTERM);
    waitpid (pid, nullptr, 0);
    pid = -1;
}
