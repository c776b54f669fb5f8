// The Win32 shell's window procedure, WGL context functions and frame waits, shared by WinMain and the
// Windows tests.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>

// Keeps the keyboard's holds of the key table current and turns Escape and window close into a quit
// request.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the window a double-buffered RGBA pixel format with a depth buffer and makes a new
// rendering context current. On a failure it stops, no context is current, and *renderContext is
// null unless the context was made but could not be made current.
void EnableOpenGL(HWND window, HDC *deviceContext, HGLRC *renderContext);
// Leaves no context current and releases the rendering context and the device context.
void DisableOpenGL(HWND window, HDC deviceContext, HGLRC renderContext);
// Asks the current context's driver to wait for the display's refresh at each buffer swap (swap
// interval 1), where it offers WGL_EXT_swap_control; true when it accepted.
bool AskForVsync(HDC deviceContext);
// True when NAME is one of the space-separated names of LIST (an extension string; null names none).
bool ExtensionListed(const char *list, const char *name);
// The waitable timer WaitForFrameOrMessage sleeps on: a high-resolution one where the system offers
// it, else a plain one; null if neither could be made.
HANDLE CreateFrameTimer();
// Sleeps for SECONDS (the frame pass's wait, rounded up to the clock's units) or until a message
// comes, whichever is first; on TIMER where it is not null, else on the message wait's own timeout.
void WaitForFrameOrMessage(HANDLE timer, double seconds);
// The text of the message box shown when the game cannot start: the step that failed and, when the
// system gave an error code, the code and its description; cut to fit SIZE characters.
void StartFailureText(const char *step, DWORD error, char *text, std::size_t size);
