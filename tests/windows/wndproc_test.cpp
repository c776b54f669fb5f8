// Drives the game's WndProc and EnableOpenGL/DisableOpenGL directly, under Windows or Wine; prints one
// line per check and exits non-zero when any failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/gl.h"
#include "platform/pacing.h"
#include "platform/shell_keys.h"
#include "platform/windows/main.h"
#include "tests/windows/check.h"
#include "world/keys.h"
#include "world/world.h"

namespace {

// Takes every posted message off the queue; true when a WM_QUIT with the given exit code was among them.
bool TakeQuit(WPARAM *exitCode) {
  bool found = false;
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      found = true;
      *exitCode = message.wParam;
    }
  }
  return found;
}

// True when every key entry other than `except` matches the snapshot.
bool OthersUnchanged(const bool (&before)[256], int except) {
  for (int code = 0; code < 256; ++code)
    if (code != except && keys[code] != before[code])
      return false;
  return true;
}

void CheckKeyTable(HWND window) {
  // Movement keys, both keypad sets, and the ends of the table.
  const struct {
    WPARAM code;
    const char *name;
  } cases[] = {{KEY_D, "D"},
               {KEY_A, "A"},
               {KEY_W, "W"},
               {KEY_S, "S"},
               {KEY_NUMPAD2, "keypad 2"},
               {KEY_NUMPAD4, "keypad 4"},
               {KEY_NUMPAD6, "keypad 6"},
               {KEY_NUMPAD8, "keypad 8"},
               {0x00, "code 0"},
               {0xFF, "code 255"},
               {KEY_SPACE, "space"}};
  char what[160];
  for (const auto &key : cases) {
    bool before[256];
    std::memcpy(before, keys, sizeof(before));
    LRESULT down = WndProc(window, WM_KEYDOWN, key.code, 0);
    bool setAlone = keys[key.code] && OthersUnchanged(before, static_cast<int>(key.code));
    // An auto-repeated key-down leaves the entry set.
    LRESULT repeat = WndProc(window, WM_KEYDOWN, key.code, 0x40000000);
    bool stillSet = keys[key.code];
    LRESULT up = WndProc(window, WM_KEYUP, key.code, static_cast<LPARAM>(0xC0000000u));
    bool cleared = !keys[key.code] && OthersUnchanged(before, -1);
    WPARAM exitCode = 0;
    bool quit = TakeQuit(&exitCode);
    std::snprintf(what, sizeof(what), "%s (0x%02X): down sets, repeat keeps, up clears, results 0, no quit",
                  key.name, static_cast<unsigned>(key.code));
    Check(setAlone && stillSet && cleared && down == 0 && repeat == 0 && up == 0 && !quit, what);
  }

  // Codes of 256 or more are not table entries; 0x144 would land on D if the code were masked, and
  // the top bit with D's code on it if a 64-bit code were cut to an int. Each is tried with D held,
  // so that a key-up landing on it shows.
  const WPARAM outside[] = {0x100, 0x144, 0xFFFF, static_cast<WPARAM>(-1),
                            static_cast<WPARAM>(1) << (8 * sizeof(WPARAM) - 1) | KEY_D};
  for (WPARAM code : outside) {
    bool before[256];
    std::memcpy(before, keys, sizeof(before));
    LRESULT down = WndProc(window, WM_KEYDOWN, code, 0);
    bool untouchedByDown = OthersUnchanged(before, -1);
    WndProc(window, WM_KEYDOWN, KEY_D, 0);
    LRESULT up = WndProc(window, WM_KEYUP, code, 0);
    bool untouchedByUp = keys[KEY_D];
    WndProc(window, WM_KEYUP, KEY_D, 0);
    WPARAM exitCode = 0;
    bool quit = TakeQuit(&exitCode);
    std::snprintf(what, sizeof(what), "code 0x%llX ignored by key-down and key-up, results 0, no quit",
                  static_cast<unsigned long long>(code));
    Check(untouchedByDown && untouchedByUp && !keys[KEY_D] && down == 0 && up == 0 && !quit, what);
  }
}

void CheckQuitRequests(HWND window) {
  WPARAM exitCode = 99;
  LRESULT result = WndProc(window, WM_KEYDOWN, VK_ESCAPE, 0);
  bool recorded = keys[VK_ESCAPE];
  bool quit = TakeQuit(&exitCode);
  Check(result == 0 && recorded && quit && exitCode == 0,
        "Escape is recorded and posts WM_QUIT with wParam 0");
  WndProc(window, WM_KEYUP, VK_ESCAPE, 0);
  Check(!keys[VK_ESCAPE], "Escape key-up clears its entry");

  exitCode = 99;
  result = WndProc(window, WM_CLOSE, 0, 0);
  quit = TakeQuit(&exitCode);
  Check(result == 0 && quit && exitCode == 0, "WM_CLOSE posts WM_QUIT with wParam 0 and returns 0");
  Check(IsWindow(window) != FALSE, "WM_CLOSE leaves the window in place");

  result = WndProc(window, WM_CREATE, 0, 0);
  Check(result == 0 && !TakeQuit(&exitCode), "WM_CREATE returns 0 and posts nothing");
  result = WndProc(window, WM_DESTROY, 0, 0);
  Check(result == 0 && !TakeQuit(&exitCode) && IsWindow(window) != FALSE,
        "WM_DESTROY returns 0, posts no quit and leaves the window");
}

// Keys held when another window takes the keyboard send their key-ups to that window: losing the
// focus lets go of every key, and the message still reaches DefWindowProc.
void CheckFocusLoss(HWND window) {
  const int held[] = {KEY_D, KEY_W, KEY_NUMPAD6, KEY_ESCAPE, 0x00, 0xFF};
  for (int code : held)
    WndProc(window, WM_KEYDOWN, static_cast<WPARAM>(code), 0);
  WPARAM exitCode = 0;
  TakeQuit(&exitCode);
  const LRESULT expected = DefWindowProc(window, WM_KILLFOCUS, 0, 0);
  const LRESULT result = WndProc(window, WM_KILLFOCUS, 0, 0);
  bool allReleased = true;
  for (int code = 0; code < 256; ++code)
    allReleased = allReleased && !keys[code] && keyHolders[code] == 0;
  Check(allReleased && result == expected && !TakeQuit(&exitCode),
        "WM_KILLFOCUS releases every held key, returns DefWindowProc's result and posts no quit");
}

// Keys pressed or let go while Alt is held come as WM_SYSKEYDOWN and WM_SYSKEYUP, and hold the table
// as the plain messages do, however the two kinds mix; the default procedure still sees them.
void CheckSystemKeys(HWND window) {
  const UINT down[] = {WM_KEYDOWN, WM_SYSKEYDOWN};
  const UINT up[] = {WM_KEYUP, WM_SYSKEYUP};
  char what[160];
  for (UINT pressed : down)
    for (UINT released : up) {
      WndProc(window, pressed, KEY_D, 0);
      const bool held = keys[KEY_D];
      WndProc(window, released, KEY_D, static_cast<LPARAM>(0xC0000000u));
      WPARAM exitCode = 0;
      const bool quit = TakeQuit(&exitCode);
      std::snprintf(what, sizeof what, "D held by %s is let go by %s, no quit",
                    pressed == WM_KEYDOWN ? "WM_KEYDOWN" : "WM_SYSKEYDOWN",
                    released == WM_KEYUP ? "WM_KEYUP" : "WM_SYSKEYUP");
      Check(held && !keys[KEY_D] && keyHolders[KEY_D] == 0 && !quit, what);
    }
  // Alt's own key, held and let go, is recorded like any other.
  WndProc(window, WM_SYSKEYDOWN, VK_MENU, 0x20000000);
  const bool altHeld = keys[VK_MENU];
  WndProc(window, WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0000000u));
  WPARAM exitCode = 0;
  TakeQuit(&exitCode);
  Check(altHeld && !keys[VK_MENU], "Alt's key-down and key-up hold and let go of its entry");
}

// The game's own window style (WS_POPUPWINDOW has a system menu, which Alt and F10 open by keyboard).
// With D held, a menu loop shows as D let go (WM_ENTERMENULOOP). Two Escapes wait in the queue, so
// that a menu loop entered by mistake ends instead of waiting for a person; otherwise Settle hands
// them to WndProc with the rest (a visible window's WM_PAINT comes until it is handled) and lets go
// of what they held.
void Settle() {
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE))
    if (message.message != WM_QUIT)
      DispatchMessage(&message);
  ShellResetKeys();
}

HWND MenuWindow() {
  return CreateWindowEx(0, TEXT("EngineProbe"), TEXT("menu probe"), WS_POPUPWINDOW | WS_VISIBLE, 0, 0, 64, 64,
                        NULL, NULL, GetModuleHandle(NULL), NULL);
}

bool EntersMenuLoop(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  Settle();
  ShellHoldKey(KEY_D, SHELL_KEYBOARD, true);
  PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  *result = WndProc(window, message, wParam, lParam);
  const bool entered = !keys[KEY_D];
  Settle();
  return entered;
}

// Alt or F10 alone, or Alt with a letter, starts no menu loop (the game would freeze until a key
// ended it, and swallow that key); Alt+Space, the system menu asked for on purpose, still does.
void CheckKeyboardMenu() {
  HWND window = MenuWindow();
  Check(window != NULL, "a window of the game's style can be created");
  if (window == NULL)
    return;
  // Alt's and F10's taps as the keyboard sends them: the default procedure turns the key-up into
  // SC_KEYMENU with no character.
  const struct {
    WPARAM code;
    LPARAM downBits;
    const char *name;
  } taps[] = {{VK_MENU, 0x20000000, "Alt"}, {VK_F10, 0, "F10"}};
  char what[160];
  for (const auto &tap : taps) {
    Settle();
    ShellHoldKey(KEY_D, SHELL_KEYBOARD, true);
    PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    WndProc(window, WM_SYSKEYDOWN, tap.code, tap.downBits | 1);
    WndProc(window, WM_SYSKEYUP, tap.code, static_cast<LPARAM>(0xC0000001u));
    const bool stillHeld = keys[KEY_D];
    Settle();
    std::snprintf(what, sizeof what, "%s tapped starts no menu loop (D stays held)", tap.name);
    Check(stillHeld, what);
  }
  const struct {
    LPARAM character;
    bool menu;
    const char *what;
  } requests[] = {{0, false, "SC_KEYMENU without a character (Alt or F10 alone) returns 0, no menu loop"},
                  {'d', false, "SC_KEYMENU with a letter (Alt+D) returns 0, no menu loop"},
                  {' ', true, "SC_KEYMENU with a space (Alt+Space) opens the system menu"}};
  for (const auto &request : requests) {
    LRESULT result = -1;
    const bool entered = EntersMenuLoop(window, WM_SYSCOMMAND, SC_KEYMENU, request.character, &result);
    Check(entered == request.menu && (request.menu || result == 0), request.what);
  }
  // The low four bits of the command are the system's own.
  LRESULT result = -1;
  Check(!EntersMenuLoop(window, WM_SYSCOMMAND, SC_KEYMENU | 0x2, 0, &result) && result == 0,
        "SC_KEYMENU with the system's low bits set is refused the same");

  // Alt+F4 still closes: the default procedure turns it into SC_CLOSE (posted, on Wine), then WM_CLOSE.
  Settle();
  WndProc(window, WM_SYSKEYDOWN, VK_F4, 0x20000001);
  bool quit = false;
  WPARAM exitCode = 99;
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      exitCode = message.wParam;
    } else {
      DispatchMessage(&message);
    }
  }
  WndProc(window, WM_SYSKEYUP, VK_F4, static_cast<LPARAM>(0xE0000001u));
  Check(quit && exitCode == 0 && !keys[VK_F4], "Alt+F4 posts WM_QUIT with wParam 0 and lets go of F4");
  DestroyWindow(window);
  Settle();
}

void CheckDefaultProcessing(HWND window) {
  // Messages outside the table reach DefWindowProc, which keeps the window text.
  LRESULT set = WndProc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("Probe")));
  LRESULT length = WndProc(window, WM_GETTEXTLENGTH, 0, 0);
  Check(set == TRUE && length == 5, "other messages go to DefWindowProc (WM_SETTEXT, WM_GETTEXTLENGTH)");
}

// A new client size is the viewport, and the projection's width over height follows it; a minimised
// window's size of 0 and a size without height change neither.
void CheckResize(HWND window) {
  const struct {
    WPARAM kind;
    int width;
    int height;
    int viewportWidth;
    int viewportHeight;
    const char *what;
  } cases[] = {
      {SIZE_RESTORED, 300, 150, 300, 150, "restored to 300x150"},
      {SIZE_MAXIMIZED, 640, 480, 640, 480, "maximised to 640x480"},
      {SIZE_MINIMIZED, 0, 0, 640, 480, "minimised (0x0): unchanged"},
      {SIZE_RESTORED, 200, 0, 640, 480, "restored to 200x0: unchanged"},
      {SIZE_RESTORED, 1, 1000, 1, 1000, "restored to 1x1000"},
  };
  char what[200];
  for (const auto &c : cases) {
    const LRESULT result = WndProc(window, WM_SIZE, c.kind, MAKELPARAM(c.width, c.height));
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // glFrustum's x scale over its y scale is the height over the width.
    const double aspect = projection[0] != 0 ? projection[5] / projection[0] : 0;
    const double expected = static_cast<double>(c.viewportWidth) / c.viewportHeight;
    std::snprintf(what, sizeof what, "WM_SIZE %s: viewport %d %d %d %d, projection aspect %.4f", c.what,
                  viewport[0], viewport[1], viewport[2], viewport[3], aspect);
    Check(result == 0 && viewport[0] == 0 && viewport[1] == 0 && viewport[2] == c.viewportWidth &&
              viewport[3] == c.viewportHeight && aspect > expected * 0.999 && aspect < expected * 1.001,
          what);
  }
}

void CheckContext(HWND window) {
  HDC deviceContext = NULL;
  HGLRC renderContext = NULL;
  EnableOpenGL(window, &deviceContext, &renderContext);
  bool current =
      renderContext != NULL && wglGetCurrentContext() == renderContext && wglGetCurrentDC() == deviceContext;
  Check(current, "EnableOpenGL makes a new rendering context current on the window's device context");

  PIXELFORMATDESCRIPTOR format;
  std::memset(&format, 0, sizeof(format));
  int index = GetPixelFormat(deviceContext);
  DescribePixelFormat(deviceContext, index, static_cast<UINT>(sizeof(format)), &format);
  const DWORD wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  char what[200];
  std::snprintf(what, sizeof(what),
                "pixel format %d: flags 0x%lX, type %d, colour %d, depth %d (double-buffered RGBA, "
                "24 colour bits, 16 or more depth bits)",
                index, static_cast<unsigned long>(format.dwFlags), format.iPixelType, format.cColorBits,
                format.cDepthBits);
  Check(index > 0 && (format.dwFlags & wanted) == wanted && format.iPixelType == PFD_TYPE_RGBA &&
            format.cColorBits >= 24 && format.cDepthBits >= 16,
        what);

  // Where the driver takes a swap interval, the game's request leaves it at 1.
  const bool accepted = AskForVsync(deviceContext);
  using GetSwapInterval = int(WINAPI *)();
  const auto getInterval = reinterpret_cast<GetSwapInterval>(
      reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetSwapIntervalEXT")));
  const int interval = getInterval != nullptr ? getInterval() : -1;
  std::snprintf(what, sizeof(what), "vsync asked for: %s, swap interval %d afterwards",
                accepted ? "accepted" : "not offered or refused", interval);
  Check(accepted ? interval == 1 : getInterval == nullptr || interval != 1, what);

  CheckResize(window);

  DisableOpenGL(window, deviceContext, renderContext);
  Check(wglGetCurrentContext() == NULL, "DisableOpenGL leaves no context current");
  // Without a context a size change touches nothing, and does not crash.
  Check(WndProc(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200)) == 0,
        "WM_SIZE without a current context returns 0");
}

void CheckExtensionNames() {
  const struct {
    const char *list;
    bool listed;
  } cases[] = {{"WGL_EXT_swap_control", true},
               {"WGL_ARB_pixel_format WGL_EXT_swap_control WGL_ARB_multisample", true},
               {"WGL_ARB_pixel_format WGL_EXT_swap_control", true},
               {"WGL_EXT_swap_control_tear", false},
               {"WGL_ARB_pixel_format XWGL_EXT_swap_control", false},
               {"", false},
               {nullptr, false}};
  bool right = true;
  for (const auto &c : cases)
    right = right && ExtensionListed(c.list, "WGL_EXT_swap_control") == c.listed;
  Check(right, "an extension is listed only as a whole name of the list");
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A wait for the next frame sleeps that long, on the timer or without one: a due time of the wrong
// sign or unit would end it at once, and the loop would spin. (Wine's waits are fine-grained,
// whatever the timer: how coarse a plain timer is on Windows cannot show here.)
void CheckFrameWaits() {
  HANDLE timer = CreateFrameTimer();
  Check(timer != NULL, "a waitable timer for the frame waits can be made");
  const double frame = 1.0 / GAME_FRAMES_PER_SECOND;
  const double waits[] = {frame, frame / 2};
  char what[160];
  for (HANDLE with : {timer, static_cast<HANDLE>(NULL)}) {
    for (double wait : waits) {
      // A message ends the wait early, as it must (a window to repaint counts, and so does an event
      // Wine's display driver takes in and handles itself, which leaves nothing in the queue): each
      // try starts with the queue handled, and a short one is made again. A wrong due time cuts
      // every try short.
      double slept = 0;
      for (int attempt = 0; attempt < 20; ++attempt) {
        MSG message;
        while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE))
          if (message.message != WM_QUIT)
            DispatchMessage(&message);
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        QueryPerformanceCounter(&start);
        WaitForFrameOrMessage(with, wait);
        QueryPerformanceCounter(&end);
        slept = Seconds(start, end);
        if (slept >= 0.9 * wait)
          break;
      }
      std::snprintf(what, sizeof(what), "a wait of %.1f ms %s slept %.1f ms", wait * 1000,
                    with != NULL ? "on the timer" : "without a timer", slept * 1000);
      // The lower bound leaves room for two clocks' rounding; the upper one for a busy machine.
      Check(slept >= 0.9 * wait && slept < 2.0, what);
    }
  }
  if (timer != NULL)
    CloseHandle(timer);
}

// A window that no longer exists has no device context: EnableOpenGL stops there and leaves no
// context, which is what WinMain tests before it reports the step.
void CheckContextFailure() {
  HWND gone = CreateWindowEx(0, TEXT("EngineProbe"), TEXT("gone"), WS_POPUP, 0, 0, 64, 64, NULL, NULL,
                             GetModuleHandle(NULL), NULL);
  DestroyWindow(gone);
  HDC deviceContext = NULL;
  HGLRC renderContext = reinterpret_cast<HGLRC>(1);
  EnableOpenGL(gone, &deviceContext, &renderContext);
  Check(gone != NULL && deviceContext == NULL && renderContext == NULL && wglGetCurrentContext() == NULL,
        "EnableOpenGL on a destroyed window leaves no device context and no context, none current");
}

bool EndsInLineBreakOrSpace(const char *text) {
  const std::size_t length = std::strlen(text);
  return length > 0 && std::strchr("\r\n ", text[length - 1]) != nullptr;
}

// The message box text: the step, and the system's code and description only when there is a code.
void CheckFailureText() {
  const char *prefix = "The game could not start: choosing an OpenGL pixel format failed.";
  char text[512];
  StartFailureText("choosing an OpenGL pixel format", 0, text, sizeof text);
  Check(std::strcmp(text, prefix) == 0, "failure text without an error code names the step alone");

  const std::string withCode =
      "The game could not start: registering the window class failed.\n\nSystem error 1410: ";
  StartFailureText("registering the window class", ERROR_CLASS_ALREADY_EXISTS, text, sizeof text);
  Check(std::strncmp(text, withCode.c_str(), withCode.size()) == 0 && std::strlen(text) > withCode.size() &&
            !EndsInLineBreakOrSpace(text),
        "failure text with error 1410 adds the code and the system's description, no line break at the end");

  // A code the system has no text for still shows the code.
  StartFailureText("creating the window", 0x2000ABCD, text, sizeof text);
  Check(std::strcmp(text,
                    "The game could not start: creating the window failed.\n\nSystem error 536914893.") == 0,
        "failure text with a code the system does not know shows the code alone");

  // Told it has fewer characters than the text needs, in a larger buffer: cut within the step, or
  // within the system's part; nothing past the given size may change.
  const char *step = "registering the window class";
  const std::string stepText = std::string("The game could not start: ") + step + " failed.";
  const struct {
    std::size_t size;
    std::string expected;
  } cuts[] = {{10, "The game "}, {stepText.size() + 6, stepText + "\n\nSys"}};
  bool cutRight = true;
  for (const auto &cut : cuts) {
    char small[256];
    std::memset(small, 'x', sizeof small);
    StartFailureText(step, ERROR_CLASS_ALREADY_EXISTS, small, cut.size);
    bool untouched = true;
    for (std::size_t i = cut.size; i < sizeof small; ++i)
      untouched = untouched && small[i] == 'x';
    cutRight = cutRight && cut.expected == small && untouched;
  }
  Check(cutRight, "failure text is cut to the buffer's size and stays terminated");
}

} // namespace

int main() {
  WNDCLASS windowClass;
  std::memset(&windowClass, 0, sizeof(windowClass));
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = GetModuleHandle(NULL);
  windowClass.lpszClassName = TEXT("EngineProbe");
  RegisterClass(&windowClass);
  HWND window = CreateWindowEx(0, TEXT("EngineProbe"), TEXT("probe"), WS_POPUP, 0, 0, 64, 64, NULL, NULL,
                               windowClass.hInstance, NULL);
  Check(window != NULL, "a window with WndProc as its procedure can be created");
  if (window == NULL)
    return 1;
  // Creation may have queued messages of its own; start from an empty queue.
  WPARAM ignored = 0;
  TakeQuit(&ignored);

  CheckKeyTable(window);
  CheckQuitRequests(window);
  CheckFocusLoss(window);
  CheckSystemKeys(window);
  CheckKeyboardMenu();
  CheckDefaultProcessing(window);
  CheckContext(window);
  CheckContextFailure();
  CheckExtensionNames();
  CheckFrameWaits();
  CheckFailureText();

  DestroyWindow(window);
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
