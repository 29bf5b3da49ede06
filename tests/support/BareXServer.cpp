/*
 * Stands in for a window manager on a bare X server by keeping one Xlib connection of the
 * process's own, opened on first use and never closed. Each helper sends its requests over that
 * connection and then waits with XSync, so the server has acted on them before the caller goes on.
 */
#include "support/BareXServer.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <initializer_list>

namespace
{
/** A connection of our own, kept open: atoms live until the server resets, which happens when its
    last client leaves. */
Display* connection()
{
    // The connection is opened lazily and kept for the life of the process. A failed open stays
    // null and is tried again on the next call.
    static Display* display = nullptr;
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

bool BareXServer::connect() { return connection() != nullptr; }

void BareXServer::createWindowManagerAtoms()
{
    auto* display = connection();
    if (display == nullptr)
        return;
    // Passing False for only_if_exists makes the server create any of these atoms that do not
    // exist yet.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
        XInternAtom (display, name, False);
    // XSync waits until the server has handled every request, so the atoms exist before JUCE looks
    // them up.
    XSync (display, False);
}

void BareXServer::focusWindow (void* windowHandle)
{
    auto* display = connection();
    if (display == nullptr || windowHandle == nullptr)
        return;
    // The native handle holds the X window id in a pointer, so it is turned back into a Window
    // through an integer.
    XSetInputFocus (display, (Window) (std::uintptr_t) windowHandle, RevertToParent, CurrentTime);
    XSync (display, False);
}
