/*
 * Renders the editor into PNG files at four sizes, and once at the design size with the swell
 * length synced. Each file is read back and checked for its size and for the colours at chosen
 * design points. snapshotFolder picks the output folder, snapshotAt resizes the editor before
 * taking its picture, and writePng replaces any file of the same name. The checks read the
 * reloaded file rather than the image in memory, so they also cover the PNG writing.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/SwellControls.h"
#include "ui/Theme.h"

#include "UiTestSupport.h"

namespace
{
/** Where the pictures go: $VESK_SNAPSHOT_DIR, else a folder in the system's temporary directory. */
juce::File snapshotFolder()
{
    // An unset variable gives an empty value, which falls back to the system's temporary folder.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("VESK_SNAPSHOT_DIR", {});
    auto folder = configured.isNotEmpty() ? juce::File (configured)
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-editor-snapshots");
    // Leaves an existing folder as it is.
    folder.createDirectory();
    return folder;
}

juce::Image snapshotAt (VeskAudioProcessorEditor& editor, int width, int height)
{
    editor.setSize (width, height);
    // Takes the whole editor, children included, at scale 1, so the image matches the requested
    // size pixel for pixel.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because juce::FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // A failed assertion returns only from this helper; the caller goes on and fails when it
    // reloads the file.
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream));
}
} // namespace

TEST (EditorSnapshot, RendersTheSmallestDesignOneAndAHalfAndLargestSizesIntoPngFiles)
{
    VeskAudioProcessor processor;
    VeskAudioProcessorEditor editor (processor);
    const auto folder = snapshotFolder();

    struct Case
    {
        int width, height;
        const char* fileName;
    };
    for (const auto& c : { Case { 760, 634, "editor.png" }, Case { 1140, 951, "editor@1.5x.png" }, Case { 520, 434, "editor-smallest.png" },
                           Case { 1600, 1335, "editor-largest.png" } })
    {
        const auto [width, height, fileName] = c;
        // The scale is the width over the design width 760; e.g. at 1140 it is 1.5, and design
        // point (380, 300) is read at pixel (570, 450).
        const float scale = (float) width / 760.0f;
        const auto image = snapshotAt (editor, width, height);
        const auto file = folder.getChildFile (fileName);
        writePng (image, file);

        const auto reloaded = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (reloaded.getWidth(), width);
        ASSERT_EQ (reloaded.getHeight(), height);

        // Design points that land on known surfaces at every scale: the content background between the
        // panels, the swell panel's body below its title, the onset view's face and the separator line.
        const auto at = [&] (float x, float y) { return reloaded.getPixelAt ((int) (x * scale), (int) (y * scale)); };
        // The cast to int truncates, so each design point maps to the pixel at or left of and
        // above its scaled position.
        EXPECT_COLOUR_NEAR (at (380.0f, 300.0f), Theme::background);
        EXPECT_COLOUR_NEAR (at (120.0f, 142.5f), Theme::surfaceRaised);
        EXPECT_COLOUR_NEAR (at (300.0f, 66.0f), Theme::surface);
        EXPECT_COLOUR_NEAR (at (380.0f, 434.2f), Theme::border);
    }
}

TEST (EditorSnapshot, RendersTheDesignSizeWithTheSwellLengthInNoteValues)
{
    VeskAudioProcessor processor;
    auto& sync = *processor.parameters.getParameter ("rsSync");
    // The choice is set as a normalised value before the editor is built, so the editor opens in
    // sync.
    sync.setValueNotifyingHost (sync.convertTo0to1 (7.0f)); // "1/8 D"
    VeskAudioProcessorEditor editor (processor);
    const auto file = snapshotFolder().getChildFile ("editor-synced.png");
    writePng (snapshotAt (editor, 760, 634), file);

    // The swell's note button is lit in the swell's accent.
    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (reloaded.getWidth(), 760);
    const auto& panel = *editor.getContent().swellPanel;
    const auto& button = dynamic_cast<SwellControls&> (*panel.controls).lengthSync->button;
    // The button's bounds are in the panel's coordinates; getLocalArea converts them to the
    // content's, which are then read directly as image pixels.
    const auto corner = editor.getContent().getLocalArea (&panel, button.getBounds()).getTopLeft();
    // Three pixels in from the corner, so the pixel read falls inside the button's fill rather
    // than on its edge.
    EXPECT_COLOUR_NEAR (reloaded.getPixelAt (corner.x + 3, corner.y + 3), Theme::swellAccent);
}
