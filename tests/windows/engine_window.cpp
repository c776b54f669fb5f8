// Finds the game's window (class "Engine") from another process under Windows or Wine: `info` prints its
// title, outer rectangle, client size, the screen size, its style and state; `close` posts WM_CLOSE to it;
// `minimise` and `restore` show it so (restored, it is brought to the front); `move X Y W H` gives its
// outer rectangle that place and size.
// Exits with 1 when no such window exists. `box` finds instead the message box titled as the game, prints its
// text and whether a window of the game's class is still there; exits with 1 when there is no such box.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/window_names.h"

namespace {

int DescribeMessageBox() {
  // "#32770" is the dialog class MessageBox uses; 0xFFFF the identifier of its text.
  HWND box = FindWindowA("#32770", QUORVALE_WINDOW_TITLE);
  if (box == NULL) {
    std::printf("no message box titled %s\n", QUORVALE_WINDOW_TITLE);
    return 1;
  }
  char text[1024] = "";
  GetDlgItemTextA(box, 0xFFFF, text, static_cast<int>(sizeof(text)));
  std::printf("box visible %d\n", IsWindowVisible(box) ? 1 : 0);
  std::printf("engine window %s\n", FindWindowA(QUORVALE_WINDOW_CLASS, NULL) != NULL ? "present" : "none");
  std::printf("text %s\n", text);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "box") == 0)
    return DescribeMessageBox();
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
  if (argc > 1 && std::strcmp(argv[1], "minimise") == 0) {
    ShowWindow(window, SW_MINIMIZE);
    std::printf("minimised\n");
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "restore") == 0) {
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    std::printf("restored\n");
    return 0;
  }
  if (argc == 6 && std::strcmp(argv[1], "move") == 0) {
    const BOOL moved = MoveWindow(window, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                  std::atoi(argv[5]), TRUE);
    std::printf("%s\n", moved ? "moved" : "not moved");
    return moved ? 0 : 1;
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
  std::printf("visible %d maximised %d minimised %d\n", IsWindowVisible(window) ? 1 : 0,
              IsZoomed(window) ? 1 : 0, IsIconic(window) ? 1 : 0);
  return 0;
}
