#include "support/TestDisplay.h"

#include "support/BareXServer.h"
#include "support/XvfbServer.h"

#include <cstdlib>
#include <memory>
#include <set>

namespace
{
std::set<std::string>& suitesShowingWindows()
{
    static std::set<std::string> names;
    return names;
}

bool anySuiteShowingWindowsToRun()
{
    const auto& tests = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i)
        if (const auto* suite = tests.GetTestSuite (i); suite->should_run() && suitesShowingWindows().count (suite->name()) > 0)
            return true;
    return false;
}

std::string noDisplayReason;

/** Makes DISPLAY name a display that takes connections; returns why it could not, or nothing. */
std::string provideDisplay()
{
    // Probing through the connection that stays open: a probe closed again could be the last client
    // to leave a shared server, whose reset would then take our atoms and connection with it.
    const char* given = std::getenv ("DISPLAY");
    if (BareXServer::connect())
        return {};

    // The screen scripts/run-tests.sh gives xvfb-run, so that windows fit as they do there. Stopped at
    // exit, after JUCE has closed its connection.
    static std::unique_ptr<XvfbServer> privateServer;
    privateServer = std::make_unique<XvfbServer> ("1600x1400x24");
    if (privateServer->display().empty())
    {
        const std::string setting = given == nullptr || *given == '\0' ? "DISPLAY is unset" : "DISPLAY=" + std::string (given) + " takes no connections";
        return setting + " and no private Xvfb could be started (scripts/setup.sh installs it)";
    }
    setenv ("DISPLAY", privateServer->display().c_str(), 1);
    return BareXServer::connect() ? std::string() : "the private Xvfb on " + privateServer->display() + " takes no connections";
}
} // namespace

bool TestDisplay::markSuiteShowingWindows (const char* fixtureName)
{
    suitesShowingWindows().insert (fixtureName);
    return true;
}

void TestDisplay::Environment::SetUp()
{
    if (anySuiteShowingWindowsToRun())
        noDisplayReason = provideDisplay();
    BareXServer::createWindowManagerAtoms(); // before JUCE looks them up, when it first opens the display
}

const std::string& TestDisplay::whyNoDisplay() { return noDisplayReason; }
