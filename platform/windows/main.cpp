// The Windows game: WinMain opens the full-screen window and runs the message loop, WndProc keeps the
// key table, EnableOpenGL and DisableOpenGL manage the WGL context.
#include "platform/windows/main.h"

#include "engine/engine.h"
#include "platform/shell.h"
#include "platform/window_names.h"
#include "world/world.h"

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

void EnableOpenGL(HWND window, HDC *deviceContext, HGLRC *renderContext) {
  *deviceContext = GetDC(window);

  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof(descriptor));
  descriptor.nSize = static_cast<WORD>(sizeof(descriptor));
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = SHELL_COLOUR_BITS;
  descriptor.cDepthBits = SHELL_DEPTH_BITS;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(*deviceContext, &descriptor);
  SetPixelFormat(*deviceContext, format, &descriptor);

  *renderContext = wglCreateContext(*deviceContext);
  wglMakeCurrent(*deviceContext, *renderContext);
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
  RegisterClass(&windowClass);

  // The maximised state makes the 256 by 256 popup cover the screen.
  HWND window =
      CreateWindowEx(0, TEXT(QUORVALE_WINDOW_CLASS), TEXT(QUORVALE_WINDOW_TITLE),
                     WS_POPUPWINDOW | WS_VISIBLE | WS_MAXIMIZE, 0, 0, 256, 256, NULL, NULL, instance, NULL);

  RECT bounds;
  GetWindowRect(window, &bounds);
  const float aspect = ShellAspect(bounds.right, bounds.bottom);

  ShowCursor(FALSE);

  HDC deviceContext;
  HGLRC renderContext;
  EnableOpenGL(window, &deviceContext, &renderContext);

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
      EngineCycle();
      SwapBuffers(deviceContext);
    }
  }

  DisableOpenGL(window, deviceContext, renderContext);
  DestroyWindow(window);
  return static_cast<int>(lastWParam);
}
