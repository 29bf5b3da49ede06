#pragma once

#include <gtest/gtest.h>

#include <string>

/** An X display for the tests that show real windows (popup menus, the editor on the desktop), whether
    or not the session running the tests has one. Their fixtures are declared with
    VESK_FIXTURE_SHOWING_WINDOWS. */
namespace TestDisplay
{
/** Notes that the tests of the suite `fixtureName` show real windows; returns true. */
bool markSuiteShowingWindows (const char* fixtureName);

/** Installed by main. Before the first test, when a suite showing windows is among the tests to run and
    DISPLAY names no display that takes connections, it starts a private Xvfb for the test program and
    points DISPLAY at it: JUCE opens the display only when a test first needs it. It then creates the
    window-manager atoms a bare server lacks. */
class Environment : public ::testing::Environment
{
public:
    void SetUp() override;
};

/** Empty when windows can be shown; otherwise why not. */
const std::string& whyNoDisplay();
} // namespace TestDisplay

/** `Fixture` for tests that show real windows: they skip, saying why, when no display can be had. */
template <typename Fixture>
class ShowingWindows : public Fixture
{
protected:
    void SetUp() override
    {
        if (! TestDisplay::whyNoDisplay().empty())
            GTEST_SKIP() << "this test shows real windows: " << TestDisplay::whyNoDisplay();
        Fixture::SetUp();
    }
};

/** Declares `Name`, the fixture `Fixture` for tests that show real windows, and marks its suite so that
    the test program provides a display when any of them is to run. */
#define VESK_FIXTURE_SHOWING_WINDOWS(Name, Fixture)                                                                                        \
    class Name : public ShowingWindows<Fixture>                                                                                            \
    {                                                                                                                                      \
    };                                                                                                                                     \
    [[maybe_unused]] const bool Name##IsMarked = TestDisplay::markSuiteShowingWindows (#Name)
