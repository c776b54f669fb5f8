// The Win32 shell's window procedure and WGL context functions, shared by WinMain and the Windows tests.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>

// Keeps the key table current and turns Escape and window close into a quit request.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the window a double-buffered RGBA pixel format with a depth buffer and makes a new
// rendering context current. On a failure it stops, no context is current, and *renderContext is
// null unless the context was made but could not be made current.
void EnableOpenGL(HWND window, HDC *deviceContext, HGLRC *renderContext);
// Leaves no context current and releases the rendering context and the device context.
void DisableOpenGL(HWND window, HDC deviceContext, HGLRC renderContext);
// The text of the message box shown when the game cannot start: the step that failed and, when the
// system gave an error code, the code and its description; cut to fit SIZE characters.
void StartFailureText(const char *step, DWORD error, char *text, std::size_t size);
