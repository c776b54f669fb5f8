// Xbox-compatible pads on Windows: XInput, loaded at run time from the system's folder or the game's own,
// read once a pass of the message loop.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Reads every connected pad (and, about once a second, the empty slots) and steers with it, while
// WINDOW is the foreground window; Back posts the quit request Escape posts. Without any XInput DLL it
// does nothing.
void WindowsReadPads(HWND window);
// The same at a given time in milliseconds (GetTickCount64's clock), for the tests.
void WindowsReadPadsAt(HWND window, ULONGLONG now);
// The game went away or came back (minimised, restored, activated, deactivated, into its menu):
// until each pad's next read, its Back counts as held and the directions it then holds wait to be let
// go, as a key held meanwhile waits for its next press.
void WindowsPadsAway();
