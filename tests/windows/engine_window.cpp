// Finds the game's window (class "Engine") from another process under Windows or Wine: `info` prints its
// title, outer rectangle, client size and the screen size; `close` posts WM_CLOSE to it. Exits with 1
// when no such window exists.
#include <cstdio>
#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/window_names.h"

int main(int argc, char **argv) {
  HWND window = FindWindowA(QUORVALE_WINDOW_CLASS, NULL);
  if (window == NULL) {
    std::printf("no window of class %s\n", QUORVALE_WINDOW_CLASS);
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "close") == 0) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    std::printf("posted WM_CLOSE\n");
    return 0;
  }
  char title[256] = "";
  GetWindowTextA(window, title, static_cast<int>(sizeof(title)));
  RECT outer;
  GetWindowRect(window, &outer);
  RECT client;
  GetClientRect(window, &client);
  std::printf("title %s\n", title);
  std::printf("rect %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
  std::printf("client %ld %ld\n", client.right - client.left, client.bottom - client.top);
  std::printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  std::printf("style 0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)));
  std::printf("visible %d maximised %d\n", IsWindowVisible(window) ? 1 : 0, IsZoomed(window) ? 1 : 0);
  return 0;
}
