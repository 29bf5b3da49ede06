#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr const char* smallScreen = "640x480x24";

bool takesConnections (const std::string& displayName)
{
    auto* display = XOpenDisplay (displayName.c_str());
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

/** Whether the display has stopped taking connections within `seconds`. */
bool goneWithin (const std::string& displayName, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (takesConnections (displayName))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

bool xvfbInstalled() { return ! XvfbServer (smallScreen).display().empty(); }

/** Another run's output, to show in a failure: ctest takes a test for skipped when gtest's skip mark
    appears anywhere in what it prints. */
juce::String quoted (const juce::String& output) { return output.replace ("[  SKIPPED ]", "[ skipped ]"); }
} // namespace

TEST (XvfbServer, TakesConnectionsUntilItGoes)
{
    std::string displayName;
    {
        const XvfbServer server (smallScreen);
        if (server.display().empty())
            GTEST_SKIP() << "Xvfb is not installed";
        displayName = server.display();
        EXPECT_TRUE (takesConnections (displayName)) << displayName;
    }
    EXPECT_FALSE (takesConnections (displayName)) << displayName;
}

TEST (XvfbServer, ServersTakeDisplaysOfTheirOwnAwayFromTheOneJuceFallsBackTo)
{
    // JUCE opens :0 when DISPLAY is unset: a test process without a display would join a server there.
    const XvfbServer first (smallScreen), second (smallScreen);
    if (first.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE (second.display().empty());
    EXPECT_NE (first.display(), ":0");
    EXPECT_NE (second.display(), ":0");
    EXPECT_NE (first.display(), second.display());
}

TEST (XvfbServer, GoesWithTheProgramThatStartedIt)
{
    if (! xvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";

    // A child starts a server, says which, and dies at once, as a crashing test would.
    int named[2];
    ASSERT_EQ (pipe (named), 0);
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        close (named[0]);
        const XvfbServer server (smallScreen);
        const auto& displayName = server.display();
        if (write (named[1], displayName.data(), displayName.size()) != (ssize_t) displayName.size())
            _exit (1);
        raise (SIGKILL);
    }
    close (named[1]);
    char text[32] {};
    const auto length = read (named[0], text, sizeof (text) - 1);
    close (named[0]);
    int status = 0;
    waitpid (child, &status, 0);
    ASSERT_TRUE (WIFSIGNALED (status));
    ASSERT_GT (length, 0) << "the child started no server";

    EXPECT_TRUE (goneWithin (text, 5)) << "the server on " << text << " outlived the program that started it";
}

/** This test program run again, with `environment` changes (env(1) arguments), on one test that shows
    a window. */
struct WindowTestRun
{
    const char* name;
    juce::StringArray environment;
    bool passes; // otherwise it is skipped
    const char* saying;
};

TEST (TestDisplay, WindowTestsPassWithoutADisplayAndSkipWithoutXvfb)
{
    if (! xvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";

    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const WindowTestRun runs[] = {
        { "no DISPLAY", { "-u", "DISPLAY" }, true, "" },
        { "a DISPLAY that takes no connections", { "DISPLAY=:4093" }, true, "" },
        { "no DISPLAY and no Xvfb", { "-u", "DISPLAY", "PATH=/nonexistent" }, false,
          "this test shows real windows: DISPLAY is unset and no private Xvfb could be started" },
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.name);
        // A shell reports how the program ended: ChildProcess reads a crash as exit code 0.
        juce::StringArray command { "/usr/bin/env" };
        command.addArray (run.environment);
        command.addArray ({ "/bin/sh", "-c", "\"$0\" \"$1\"; echo \"ended with $?\"", program,
                            "--gtest_filter=VeskContentWindowTest.EnterOpensTheFocusedBox" });
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (command));
        const auto output = process.readAllProcessOutput();
        EXPECT_TRUE (output.trimEnd().endsWith ("ended with 0")) << quoted (output);
        EXPECT_EQ (output.contains ("[  PASSED  ] 1 test."), run.passes) << quoted (output);
        EXPECT_EQ (output.contains ("[  SKIPPED ] 1 test"), ! run.passes) << quoted (output);
        EXPECT_TRUE (output.contains (run.saying)) << quoted (output);
    }
}
