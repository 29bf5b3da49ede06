#include "support/TestDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
/** No test reads or writes the user's own presets: each test process (and every vesk-render it
    starts) gets a fresh, empty data folder, removed when the process ends. */
struct PrivateDataFolder
{
    PrivateDataFolder()
    {
        std::string path (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-data-XXXXXX").getFullPathName().toStdString());
        if (mkdtemp (path.data()) != nullptr)
        {
            folder = juce::File (juce::String::fromUTF8 (path.c_str()));
            setenv ("XDG_DATA_HOME", path.c_str(), 1);
        }
    }

    ~PrivateDataFolder() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const PrivateDataFolder dataFolder;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new TestDisplay::Environment);
    return RUN_ALL_TESTS();
}
