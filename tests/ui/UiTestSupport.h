#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

/** Helpers for the editor tests: off-screen painting, hand-made mouse events, pixel comparisons and a
    recorder of the host-side gesture traffic of one parameter. */
namespace UiTest
{
/** Paints a component and its children into a transparent image of its size. */
inline juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Paints only the component's own paint(), without children. */
inline juce::Image paintOwn (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

/** Whether two images hold the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Records what a component asks to repaint: attached as its cached image, it hears every repaint()
    of the component (which goes no further). Painting through paintEntireComponent is not affected. */
struct RepaintRecorder : juce::CachedComponentImage
{
    /** Attaches a recorder, which the component then owns, and makes the component visible: repaints
        of a hidden component are dropped. */
    static RepaintRecorder& attachTo (juce::Component& watched)
    {
        auto* recorder = new RepaintRecorder (watched);
        watched.setVisible (true);
        watched.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    juce::Component& component;
    std::vector<juce::Rectangle<int>> areas;

private:
    explicit RepaintRecorder (juce::Component& watched) : component (watched) {}
};

/** A mouse event at `position` in the component's coordinates, as a press started at the same place. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

/** True when every channel of the two colours differs by at most `tolerance`. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

#define EXPECT_COLOUR_NEAR(actual, expected)                                                                                               \
    EXPECT_PRED2 ([] (juce::Colour a, juce::Colour b) { return UiTest::near (a, b); }, actual, expected)                                  \
        << (actual).toDisplayString (true).toStdString() << " vs " << (expected).toDisplayString (true).toStdString()

/** WCAG contrast ratio of two opaque colours, 1 to 21. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 value)
        {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The contrast of the text drawn in `area` of a painted image against its face: that of the pixel
    standing out most (the solid middle of a stroke). 1 when nothing is drawn there. */
inline double inkContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour face)
{
    double strongest = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, contrastRatio (face.overlaidWith (image.getPixelAt (x, y)), face));
    return strongest;
}

/** Records gestures and value changes of one parameter, in the order the host sees them. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& watched) : parameter (watched) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    /** "begin", "value", "end" entries; the values themselves are in `values`. */
    std::vector<std::string> events;
    std::vector<float> values;
    std::function<void()> onBegin;

private:
    void parameterValueChanged (int, float newValue) override
    {
        events.push_back ("value");
        values.push_back (newValue);
    }

    void parameterGestureChanged (int, bool starting) override
    {
        events.push_back (starting ? "begin" : "end");
        if (starting && onBegin)
            onBegin();
    }

    juce::AudioProcessorParameter& parameter;
};

inline const std::vector<std::string> oneGesture { "begin", "value", "end" };

/** Held while a test shows a menu window: the tests run in parallel processes on one display, and a
    menu that loses the focus to another process's window closes at once. */
struct MenuWindowLock
{
    juce::InterProcessLock lock { "VeskTestsMenuWindow" };
    juce::InterProcessLock::ScopedLockType held { lock };
};

/** True while a popup menu (the only modal window the editor opens) is showing. */
inline bool menuOpen() { return juce::Component::getNumCurrentlyModalComponents() > 0; }

/** Gives the menu the focus, as a window manager would, and waits until the process has it: a menu
    closes as soon as its process loses the focus (to a window of a test running beside this one, say).
    False when the menu has closed. */
inline bool focusMenu (juce::Component::SafePointer<juce::Component>& menu)
{
    if (menu == nullptr)
        return false;
    BareXServer::focusWindow (menu->getWindowHandle());
    pumpMessagesUntil (2000.0, [&menu] { return menu == nullptr || juce::Process::isForegroundProcess(); });
    return menu != nullptr;
}

/** One attempt of pickWithMouse. */
inline bool tryPickWithMouse (juce::ComboBox& box, int itemIndex)
{
    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto centre = box.getLocalBounds().getCentre().toFloat();
    box.mouseDown (mouseAt (box, centre));
    box.mouseUp (mouseAt (box, centre, {}));

    // The box opens its menu asynchronously; the menu window is then the modal component.
    pumpMessagesUntil (2000.0, [] { return menuOpen(); });
    juce::Component::SafePointer<juce::Component> menu (juce::Component::getCurrentlyModalComponent());
    if (menu == nullptr || itemIndex >= menu->getNumChildComponents() || ! focusMenu (menu))
        return false;
    pumpMessagesFor (300.0); // a menu ignores releases in its first 250 ms (the click that opened it)

    // The click itself runs without handling any other event in between.
    if (! focusMenu (menu))
        return false;
    auto* item = menu->getChildComponent (itemIndex);
    const auto onItem = item->getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (onItem);
    const auto inMenu = menu->getLocalPoint (nullptr, onItem).toFloat();

    // The menu reads the button state from the framework's current modifiers.
    juce::ModifierKeys::currentModifiers = leftButton;
    menu->mouseDown (mouseAt (*menu, inMenu, leftButton));
    juce::ModifierKeys::currentModifiers = {};
    if (menu == nullptr)
        return false;
    menu->mouseUp (mouseAt (*menu, inMenu, {}));

    pumpMessagesUntil (2000.0, [] { return ! menuOpen(); });
    pumpMessagesFor (50.0); // the box hears of the pick through an asynchronous callback
    return ! menuOpen();
}

/** The titles of the items of a combo box's menu, as the menu window reads them to assistive
    technology; the menu is opened with a click on the box and closed again. Empty when it did not open. */
inline std::vector<juce::String> menuItemTitles (juce::ComboBox& box)
{
    const MenuWindowLock oneMenuAtATime;
    const auto centre = box.getLocalBounds().getCentre().toFloat();
    box.mouseDown (mouseAt (box, centre));
    box.mouseUp (mouseAt (box, centre, {}));
    pumpMessagesUntil (2000.0, [] { return menuOpen(); });

    std::vector<juce::String> titles;
    if (auto* menu = juce::Component::getCurrentlyModalComponent())
        for (auto* item : menu->getChildren())
            if (auto* handler = item->getAccessibilityHandler())
                titles.push_back (handler->getTitle());
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessagesUntil (2000.0, [] { return ! menuOpen(); });
    return titles;
}

/** Picks item `itemIndex` of a combo box the way a player does: a click on the box opens its menu (a
    real window on the display), then the mouse goes down and up on the item. A menu that closed
    before the pick (its window lost the focus) is opened again, up to three times. Returns false when
    no attempt picked. */
inline bool pickWithMouse (juce::ComboBox& box, int itemIndex)
{
    const MenuWindowLock oneMenuAtATime;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (tryPickWithMouse (box, itemIndex))
            return true;
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesUntil (2000.0, [] { return ! menuOpen(); });
    }
    return false;
}

} // namespace UiTest
