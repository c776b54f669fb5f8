// The Windows game: WinMain opens the full-screen window and runs the message loop at the game's own
// pace, WndProc keeps the key table, EnableOpenGL and DisableOpenGL manage the WGL context; a start
// that fails ends with a message box naming the step.
#include "platform/windows/main.h"

#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/gl.h"
#include "platform/frame_pass.h"
#include "platform/shell.h"
#include "platform/shell_keys.h"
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

// A key-down or key-up for the keyboard's hold of the key. WPARAM is 64 bits wide on x64: checked
// before it becomes an int, so that a code beyond the table cannot wrap into it.
void HoldKeyboardKey(WPARAM code, bool down) {
  if (code < static_cast<WPARAM>(SHELL_KEY_COUNT))
    ShellHoldKey(static_cast<int>(code), SHELL_KEYBOARD, down);
}

// The driver's function of that name, or null where it has none: wglGetProcAddress then gives null,
// or on some drivers 1, 2, 3 or -1. Cast through void (*)(), the type that stands for any function.
template <typename Function> Function DriverFunction(const char *name) {
  const PROC function = wglGetProcAddress(name);
  const INT_PTR value = reinterpret_cast<INT_PTR>(function);
  if (value >= -1 && value <= 3)
    return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

// The names of the WGL extensions the current context's driver offers: the ARB's list, else the
// EXT's, else OpenGL's own, where older drivers name their WGL extensions too.
const char *WglExtensions(HDC deviceContext) {
  using ArbList = const char *(WINAPI *)(HDC);
  using ExtList = const char *(WINAPI *)();
  const char *list = nullptr;
  if (auto arb = DriverFunction<ArbList>("wglGetExtensionsStringARB"))
    list = arb(deviceContext);
  if (list == nullptr)
    if (auto ext = DriverFunction<ExtList>("wglGetExtensionsStringEXT"))
      list = ext();
  if (list == nullptr)
    list = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
  return list;
}

// The longest WaitForFrameOrMessage waits on its timer, should the timer never fire: a game standing
// still until the next message would look hung.
constexpr DWORD TIMER_SAFETY_MS = 100;

} // namespace

bool ExtensionListed(const char *list, const char *name) {
  const std::size_t length = std::strlen(name);
  if (list == nullptr || length == 0)
    return false;
  for (const char *at = list; (at = std::strstr(at, name)) != nullptr; at += length)
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
      return true;
  return false;
}

bool AskForVsync(HDC deviceContext) {
  using SwapInterval = BOOL(WINAPI *)(int);
  if (!ExtensionListed(WglExtensions(deviceContext), "WGL_EXT_swap_control"))
    return false;
  const auto swapInterval = DriverFunction<SwapInterval>("wglSwapIntervalEXT");
  return swapInterval != nullptr && swapInterval(1) != FALSE;
}

HANDLE CreateFrameTimer() {
  // Windows 10 1803 and later; older systems refuse the flag and get a timer of the system's
  // resolution (often 15.6 ms, which frames then catch up with in pairs).
  constexpr DWORD HIGH_RESOLUTION = 0x00000002; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  const DWORD access = TIMER_MODIFY_STATE | SYNCHRONIZE;
  HANDLE timer = CreateWaitableTimerExW(NULL, NULL, HIGH_RESOLUTION, access);
  if (timer == NULL)
    timer = CreateWaitableTimerExW(NULL, NULL, 0, access);
  return timer;
}

void WaitForFrameOrMessage(HANDLE timer, double seconds) {
  DWORD timeout = static_cast<DWORD>(PacingWaitUnits(seconds, 1000));
  DWORD count = 0;
  if (timer != NULL) {
    LARGE_INTEGER due;
    // Negative: relative to now, in units of 100 ns.
    due.QuadPart = -PacingWaitUnits(seconds, 10000000);
    if (SetWaitableTimer(timer, &due, 0, NULL, NULL, FALSE)) {
      count = 1;
      timeout = TIMER_SAFETY_MS;
    }
  }
  MsgWaitForMultipleObjectsEx(count, count > 0 ? &timer : NULL, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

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
    HoldKeyboardKey(wParam, true);
    if (wParam == VK_ESCAPE)
      PostQuitMessage(0);
    return 0;
  case WM_KEYUP:
    HoldKeyboardKey(wParam, false);
    return 0;
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
    // Keys pressed or let go while Alt is held, and F10, come as these: a D let go during a half-begun
    // Alt+Tab would otherwise stay held. Alt+Escape is the system's window switch, not a quit. The
    // default procedure still sees them, for Alt+F4's close.
    HoldKeyboardKey(wParam, message == WM_SYSKEYDOWN);
    return DefWindowProc(window, message, wParam, lParam);
  case WM_SYSCOMMAND:
    // Alt or F10 alone, or Alt with a letter, asks for the window's menu by keyboard: the default
    // procedure would enter a modal menu loop (or beep), and the game would freeze until a key ended
    // it. Only Alt+Space, the system menu asked for on purpose, goes on.
    if ((wParam & 0xFFF0) == SC_KEYMENU && lParam != ' ')
      return 0;
    return DefWindowProc(window, message, wParam, lParam);
  case WM_ENTERMENULOOP:
    // The system menu takes the keyboard until it closes, and the key-ups go to it.
    ShellReleaseAllKeys();
    WindowsPadsAway();
    return DefWindowProc(window, message, wParam, lParam);
  case WM_KILLFOCUS:
    // A key let go in another window sends its key-up there, never here: release every key now, or
    // the player would walk on with nobody pressing.
    ShellReleaseAllKeys();
    return DefWindowProc(window, message, wParam, lParam);
  case WM_ACTIVATE:
    WindowsPadsAway();
    return DefWindowProc(window, message, wParam, lParam);
  case WM_SIZE:
    if (wParam == SIZE_MINIMIZED) {
      WindowsPadsAway();
    } else if (wglGetCurrentContext() != NULL) {
      // The picture fills the client area and the player stays at its centre. A size that comes
      // before the context (the maximise during CreateWindowEx) is the context's first viewport.
      EngineResize(LOWORD(lParam), HIWORD(lParam));
    }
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

  // The maximised state makes the 256 by 256 popup cover the screen. The minimise box adds no button
  // to a popup, but lets the taskbar button and Win+Down minimise it (and Wine turns a window
  // manager's iconify into a minimise only for a window with it).
  SetLastError(0);
  HWND window = CreateWindowEx(0, TEXT(QUORVALE_WINDOW_CLASS), TEXT(QUORVALE_WINDOW_TITLE),
                               WS_POPUPWINDOW | WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZEBOX, 0, 0, 256, 256,
                               NULL, NULL, instance, NULL);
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

  // Where the driver offers it, each picture waits for the display's refresh, so none tears; the
  // game's pace is its own either way, and a refusal changes nothing.
  AskForVsync(deviceContext);
  EngineStart(aspect);

  // One message per pass, or, when none is waiting, the game frames due and a picture when the frame
  // pass says (platform/frame_pass.h): at every refresh while the picture moves, drawn between the
  // last two frames; with nothing to present the loop sleeps until there is, or a message comes. While
  // the window is minimised no frame could change anything (held keys were released with the focus),
  // so the loop sleeps until the next message, and plays none of that time once it is back. The exit
  // code is the wParam of the last message retrieved, kept apart because PeekMessage may touch its
  // output on an empty queue; a game lost before any message arrived therefore exits with 0.
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const double tick = 1.0 / static_cast<double>(frequency.QuadPart);
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  const auto seconds = [&] {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * tick;
  };
  HANDLE timer = CreateFrameTimer();
  // 0 and 1 stand for the hardware's default rate, which the system does not know.
  DEVMODE mode;
  ZeroMemory(&mode, sizeof mode);
  mode.dmSize = static_cast<WORD>(sizeof mode);
  const double refresh =
      EnumDisplaySettings(NULL, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1
          ? static_cast<double>(mode.dmDisplayFrequency)
          : 0.0;
  FramePass pass;
  FramePassStart(&pass, seconds(), refresh, false);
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
      continue;
    }
    if (IsIconic(window)) {
      WaitMessage();
      continue;
    }

    // Every waiting message is handled by now; input that comes without one (a gamepad's state) is
    // read here, each pass that plays, before the frames due.
    WindowsReadPads(window);
    const double now = seconds();
    const int ran = EngineStepFrames(FramePassFramesDue(&pass, now, false));
    const FramePicture picture = FramePassPicture(&pass, now, ran, EngineMoving(), bQuit, false);
    if (!picture.present) {
      WaitForFrameOrMessage(timer, picture.wait);
      continue;
    }
    EngineDrawAt(picture.share);
    // The drawing done first, so that the swap's own time tells whether it waits for the display.
    glFinish();
    const double swapStart = seconds();
    SwapBuffers(deviceContext);
    const double swapEnd = seconds();
    FramePassPresented(&pass, swapEnd - swapStart, swapEnd);
  }

  if (timer != NULL)
    CloseHandle(timer);
  DisableOpenGL(window, deviceContext, renderContext);
  DestroyWindow(window);
  return static_cast<int>(lastWParam);
}
