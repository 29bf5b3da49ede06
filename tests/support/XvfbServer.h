#pragma once

#include <string>
#include <sys/types.h>

/** A virtual X server (Xvfb) of the test program's own, on a display number no other test process
    uses. It is stopped when this goes, and also when the program dies: a crashed test leaves no server
    behind. */
class XvfbServer
{
public:
    /** Starts Xvfb with one screen of `screen` ("width x height x depth") and waits until it takes
        connections, for up to 10 s. */
    explicit XvfbServer (const std::string& screen);
    ~XvfbServer();

    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    /** The display's name (":N"); empty when Xvfb is not installed or did not start. */
    const std::string& display() const { return name; }

private:
    /** Starts Xvfb on display `number`; leaves `name` empty when it did not start. */
    void start (int number, const std::string& screen);
    void stop();

    pid_t pid = -1;
    std::string name;
};
