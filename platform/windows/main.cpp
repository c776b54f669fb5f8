// The Windows game: WinMain opens the full-screen window and runs the message loop, WndProc keeps the
// key table, EnableOpenGL and DisableOpenGL manage the WGL context; a start that fails ends with a
// message box naming the step.
#include "platform/windows/main.h"

#include <cstdio>

#include "engine/engine.h"
#include "platform/shell.h"
#include "platform/window_names.h"
#include "platform/windows/xinput_pads.h"
#include "world/world.h"

namespace {

// The first step of EnableOpenGL that failed, and GetLastError() right after it, for WinMain's
// report: EnableOpenGL returns nothing, and by the time WinMain sees that no context is current,
// later calls would have overwritten the error code. Null while every step succeeded.
const char *openGLFailedStep = nullptr;
DWORD openGLError = 0;

void OpenGLStepFailed(const char *step) {
  openGLError = GetLastError();
  openGLFailedStep = step;
}

// Ends a start that failed: the game window goes first, so that the message box is all that is left
// on the screen, and the cursor comes back to answer it. The exit code is 1.
int ReportStartFailure(HWND window, bool cursorHidden, const char *step, DWORD error) {
  if (window != NULL)
    DestroyWindow(window);
  if (cursorHidden)
    ShowCursor(TRUE);
  char text[512];
  StartFailureText(step, error, text, sizeof text);
  MessageBoxA(NULL, text, QUORVALE_WINDOW_TITLE, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return 1;
}

} // namespace

void StartFailureText(const char *step, DWORD error, char *text, std::size_t size) {
  if (size == 0)
    return;
  int length = std::snprintf(text, size, "The game could not start: %s failed.", step);
  if (error == 0 || length < 0 || static_cast<std::size_t>(length) >= size)
    return;
  char reason[256] = "";
  DWORD reasonLength = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error,
                                      0, reason, static_cast<DWORD>(sizeof reason), NULL);
  // The system's text ends with a line break.
  while (reasonLength > 0 && (reason[reasonLength - 1] == '\r' || reason[reasonLength - 1] == '\n' ||
                              reason[reasonLength - 1] == ' '))
    reason[--reasonLength] = '\0';
  std::snprintf(text + length, size - static_cast<std::size_t>(length), "\n\nSystem error %lu%s%s",
                static_cast<unsigned long>(error), reasonLength > 0 ? ": " : ".", reason);
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    return 0;
  case WM_CLOSE:
    // The window is destroyed by WinMain after the loop, once the context is released.
    PostQuitMessage(0);
    return 0;
  case WM_DESTROY:
    return 0;
  case WM_KEYDOWN:
    ShellSetKey(wParam, true);
    if (wParam == VK_ESCAPE)
      PostQuitMessage(0);
    return 0;
  case WM_KEYUP:
    ShellSetKey(wParam, false);
    return 0;
  case WM_KILLFOCUS:
    // A key let go in another window sends its key-up there, never here: release every key now, or
    // the player would walk on with nobody pressing.
    ShellReleaseAllKeys();
    return DefWindowProc(window, message, wParam, lParam);
  default:
    return DefWindowProc(window, message, wParam, lParam);
  }
}

// Stops at the first step that fails, recording it; the error code is cleared before each step so
// that a call failing without setting one does not report an older one.
void EnableOpenGL(HWND window, HDC *deviceContext, HGLRC *renderContext) {
  openGLFailedStep = nullptr;
  openGLError = 0;
  *renderContext = NULL;
  SetLastError(0);
  *deviceContext = GetDC(window);
  if (*deviceContext == NULL)
    return OpenGLStepFailed("getting the window's device context");

  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof(descriptor));
  descriptor.nSize = static_cast<WORD>(sizeof(descriptor));
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = SHELL_COLOUR_BITS;
  descriptor.cDepthBits = SHELL_DEPTH_BITS;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  SetLastError(0);
  const int format = ChoosePixelFormat(*deviceContext, &descriptor);
  if (format == 0)
    return OpenGLStepFailed("choosing an OpenGL pixel format");
  SetLastError(0);
  if (!SetPixelFormat(*deviceContext, format, &descriptor))
    return OpenGLStepFailed("setting the OpenGL pixel format");

  SetLastError(0);
  *renderContext = wglCreateContext(*deviceContext);
  if (*renderContext == NULL)
    return OpenGLStepFailed("creating the OpenGL context");
  SetLastError(0);
  if (!wglMakeCurrent(*deviceContext, *renderContext))
    return OpenGLStepFailed("making the OpenGL context current");
}

void DisableOpenGL(HWND window, HDC deviceContext, HGLRC renderContext) {
  wglMakeCurrent(NULL, NULL);
  wglDeleteContext(renderContext);
  ReleaseDC(window, deviceContext);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASS windowClass;
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = WndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIcon(NULL, IDI_APPLICATION);
  windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = NULL;
  windowClass.lpszClassName = TEXT(QUORVALE_WINDOW_CLASS);
  SetLastError(0);
  if (RegisterClass(&windowClass) == 0)
    return ReportStartFailure(NULL, false, "registering the window class", GetLastError());

  // The maximised state makes the 256 by 256 popup cover the screen.
  SetLastError(0);
  HWND window =
      CreateWindowEx(0, TEXT(QUORVALE_WINDOW_CLASS), TEXT(QUORVALE_WINDOW_TITLE),
                     WS_POPUPWINDOW | WS_VISIBLE | WS_MAXIMIZE, 0, 0, 256, 256, NULL, NULL, instance, NULL);
  if (window == NULL)
    return ReportStartFailure(NULL, false, "creating the window", GetLastError());

  RECT bounds;
  GetWindowRect(window, &bounds);
  const float aspect = ShellAspect(bounds.right, bounds.bottom);

  ShowCursor(FALSE);

  HDC deviceContext;
  HGLRC renderContext;
  EnableOpenGL(window, &deviceContext, &renderContext);
  // Without a current context the engine would draw nothing, on a black window, for ever.
  if (renderContext == NULL || wglGetCurrentContext() != renderContext) {
    const char *step = openGLFailedStep != nullptr ? openGLFailedStep : "making the OpenGL context current";
    const DWORD error = openGLError;
    DisableOpenGL(window, deviceContext, renderContext);
    return ReportStartFailure(window, true, step, error);
  }

  EngineStart(aspect);

  // One message per pass; a frame runs only when the queue is empty. The exit code is the wParam of
  // the last message retrieved, kept apart because PeekMessage may touch its output on an empty queue;
  // a game lost before any message arrived therefore exits with 0.
  MSG message;
  WPARAM lastWParam = 0;
  while (!bQuit) {
    if (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
      lastWParam = message.wParam;
      if (message.message == WM_QUIT) {
        bQuit = true;
      } else {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
    } else {
      WindowsReadPads(window);
      EngineCycle();
      SwapBuffers(deviceContext);
    }
  }

  DisableOpenGL(window, deviceContext, renderContext);
  DestroyWindow(window);
  return static_cast<int>(lastWParam);
}
