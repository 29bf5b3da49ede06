/*
 * Checks how the editor sizes itself against the room a screen offers: through fitWithin for a
 * given room, through the constrainer's largest size via largestAsked, and, as a real desktop
 * window, against the display it lands on. The fixture prepares the harness before each test. The
 * harness is declared before the editor, so its processor exists when the editor is built from it.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "UiTestSupport.h"
#include "support/ProcessorHarness.h"

namespace
{
class WindowSizeTest : public ::testing::Test
{
protected:
    void SetUp() override { harness.prepare(); }

    /** The size the window takes when asked for far more than any screen has. */
    juce::Rectangle<int> largestAsked()
    {
        // Asking for 4000 x 4000 while stretching only the bottom and right edges keeps the top
        // left at 0, 0 and lets the constrainer cut the size down to its maximum.
        editor.getConstrainer()->setBoundsForComponent (&editor, { 0, 0, 4000, 4000 }, false, false, true, true);
        return editor.getLocalBounds();
    }

    ProcessorHarness harness;
    VeskAudioProcessorEditor editor{ harness.processor };
};

VESK_FIXTURE_SHOWING_WINDOWS (WindowSizeWindowTest, WindowSizeTest);

// About 1.1987; every size checked below must keep this ratio within 0.002.
constexpr double designAspect = 760.0 / 634.0;
} // namespace

TEST_F (WindowSizeTest, TheWindowFitsTheRoomOfItsScreenKeepingTheAspect)
{
    struct Screen
    {
        const char* name;
        juce::Rectangle<int> room; // the user area (less a 40-pixel panel) less the stand-alone window's title bar and borders
    };
    for (const auto& screen : { Screen{ "1920 x 1080", { 4, 56, 1912, 984 } }, Screen{ "1366 x 768", { 4, 56, 1358, 672 } },
                                Screen{ "2560 x 1440", { 4, 56, 2552, 1344 } }, Screen{ "800 x 480", { 0, 0, 800, 420 } } })
    {
        // Each screen starts again from the design size, so one case's result does not carry into
        // the next.
        editor.setSize (760, 634);
        editor.fitWithin (screen.room);
        const auto largest = largestAsked();
        // 1335 and 434 are the tallest and shortest heights expected. A room 984 high gives a
        // height of 984 and a width near 1180. A room 420 high gives 434 x 520, which is taller
        // than the room, so the fit checks are skipped for it.
        const bool roomForTheLargest = screen.room.getHeight() >= 1335;
        const bool roomForTheSmallest = screen.room.getHeight() >= 434;
        if (roomForTheSmallest)
        {
            EXPECT_LE (largest.getHeight(), screen.room.getHeight()) << screen.name;
            EXPECT_LE (largest.getWidth(), screen.room.getWidth()) << screen.name;
        }
        // As large as the room or the design allows, with the content's aspect.
        EXPECT_EQ (largest.getHeight(), roomForTheLargest ? 1335 : juce::jmax (434, screen.room.getHeight())) << screen.name;
        EXPECT_NEAR ((double) largest.getWidth() / largest.getHeight(), designAspect, 0.002) << screen.name;
        EXPECT_GE (largest.getWidth(), 520) << screen.name;
    }
}

TEST_F (WindowSizeTest, AWindowLargerThanTheRoomOfItsScreenShrinksToFit)
{
    editor.setSize (1600, 1335);
    editor.fitWithin ({ 0, 0, 1366, 700 });
    EXPECT_EQ (editor.getHeight(), 700);
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), designAspect, 0.002);
    // The content's horizontal scale must equal the ratio of the new height to the 634-pixel
    // design, 700 / 634, about 1.104.
    EXPECT_FLOAT_EQ (editor.getContent().getTransform().mat11, 700.0f / 634.0f);
}

TEST_F (WindowSizeWindowTest, AWindowOnTheDesktopTakesTheRoomOfTheDisplayItIsOn)
{
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    pumpMessagesFor (100.0);
    const auto room = ScreenRoom::roomFor (editor);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
    ASSERT_NE (display, nullptr);
    ASSERT_FALSE (room.isEmpty());
    EXPECT_TRUE (display->userArea.contains (room));
    EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), VeskAudioProcessorEditor::largestSizeWithin (room).getHeight());
    // The window is taken off the desktop before the fixture destroys the editor.
    editor.removeFromDesktop();
}
