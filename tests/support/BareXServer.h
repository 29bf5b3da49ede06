#pragma once

/** What a window manager would do for JUCE's windows on a bare X server (Xvfb in the tests). */
namespace BareXServer
{
/** Opens the connection these helpers keep, to the display DISPLAY names, unless it is open already;
    false when that display takes no connections. Kept open, the connection also keeps the server
    from resetting (and dropping its atoms) when another client leaves. */
bool connect();

/** JUCE 7 only looks up, never creates, the window-manager atoms it sets on its windows: on a server
    without a window manager the first real window (a popup menu, an editor on the desktop) dies of a
    BadAtom error. This creates them; call it once, before JUCE first opens the display. Does nothing
    without a display. */
void createWindowManagerAtoms();

/** Gives the keyboard focus to a native window (a component's getWindowHandle()), which makes JUCE
    count the process as the foreground one; popup menus close at once in a process that is not. */
void focusWindow (void* windowHandle);
} // namespace BareXServer
