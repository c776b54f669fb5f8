// Drives the game's pad reading with the stand-in xinput1_4.dll beside it, under Windows or Wine: a
// table of pad states (written to the stand-in's pads.txt), keys and focus changes, one line per row;
// exits non-zero when any check failed.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/shell_keys.h"
#include "platform/windows/main.h"
#include "platform/windows/xinput_pads.h"
#include "tests/windows/check.h"
#include "world/keys.h"
#include "world/world.h"

namespace {

// Dispatches every waiting message; true when a WM_QUIT with exit code 0 was among them.
bool TakeQuit() {
  bool found = false;
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT)
      found = found || message.wParam == 0;
    else
      DispatchMessage(&message);
  }
  return found;
}

// Gives WINDOW the foreground and waits (up to 20 s) until the system says it has it, handing the
// focus messages to WndProc meanwhile.
bool BringForward(HWND window) {
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (GetForegroundWindow() != window || GetFocus() != window) {
    if (GetTickCount64() > deadline)
      return false;
    SetForegroundWindow(window);
    SetFocus(window);
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE))
      DispatchMessage(&message);
  }
  return true;
}

// Minimises WINDOW and waits (up to 20 s) until the system says it is, handing its messages to WndProc.
bool Minimise(HWND window) {
  ShowWindow(window, SW_MINIMIZE);
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (!IsIconic(window) || GetFocus() == window) {
    if (GetTickCount64() > deadline)
      return false;
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE))
      DispatchMessage(&message);
  }
  return true;
}

using CallsFunction = long (*)(DWORD);
CallsFunction standInCalls = nullptr;

long AllCalls() {
  long sum = 0;
  for (DWORD slot = 0; slot < 4; ++slot)
    sum += standInCalls(slot);
  return sum;
}

void WritePads(const char *text) {
  std::FILE *file = std::fopen("pads.txt", "w");
  if (file == nullptr || std::fputs(text, file) < 0 || std::fclose(file) != 0) {
    std::printf("FAIL cannot write pads.txt\n");
    std::exit(1);
  }
}

// The game's window stays in front, another window takes the foreground, the game's takes it back; the
// game's is minimised (and the pass reads no pad, as the game's loop reads none then), restored.
enum Focus { STAY, AWAY, BACK, MINIMISE, RESTORE };

// One pass of the game's loop: the keyboard's change (a code held or let go, as WndProc holds it), the
// focus change, the clock moved on, the pads as pads.txt then says ("SLOT BUTTONS STICK_X STICK_Y", the
// stick's up positive; XInput's buttons: up 0x1, down 0x2, left 0x4, right 0x8, Start 0x10, Back 0x20),
// then the read; after it the movement keys held, whether the read asked XInput at all, and whether
// it asked the game to end.
struct Step {
  const char *what;
  int keyDown;
  int keyUp;
  Focus focus;
  unsigned advance;
  const char *pads;
  const char *held; // of D, A, W and S
  bool asks;
  bool quits;
};

// Each row starts from the state the rows above left. Empty slots are asked once a second, so a row
// that plugs a pad into an empty slot moves the clock on by a second.
const Step steps[] = {
    {"no pad: nothing held", 0, 0, STAY, 0, "", "", true, false},
    {"a pad at rest in slot 1 steers nothing", 0, 0, STAY, 1000, "0 0 0 0\n", "", true, false},
    {"d-pad right presses D", 0, 0, STAY, 16, "0 0x8 0 0\n", "D", true, false},
    {"d-pad left presses A", 0, 0, STAY, 16, "0 0x4 0 0\n", "A", true, false},
    {"d-pad up presses W", 0, 0, STAY, 16, "0 0x1 0 0\n", "W", true, false},
    {"d-pad down presses S", 0, 0, STAY, 16, "0 0x2 0 0\n", "S", true, false},
    {"d-pad let go releases", 0, 0, STAY, 16, "0 0 0 0\n", "", true, false},
    {"d-pad right and up: a diagonal holds D and W", 0, 0, STAY, 16, "0 0x9 0 0\n", "DW", true, false},
    {"the diagonal's up let go leaves D", 0, 0, STAY, 16, "0 0x8 0 0\n", "D", true, false},
    {"A, B, X, Y, Start, shoulders and thumbs press nothing", 0, 0, STAY, 16, "0 0xF3D0 0 0\n", "", true,
     false},
    {"stick right just past half its travel (16384) presses D", 0, 0, STAY, 16, "0 0 16384 0\n", "D", true,
     false},
    {"stick right just short of half (16383) presses nothing", 0, 0, STAY, 16, "0 0 16383 0\n", "", true,
     false},
    {"stick full left presses A", 0, 0, STAY, 16, "0 0 -32768 0\n", "A", true, false},
    {"stick left just short of half presses nothing", 0, 0, STAY, 16, "0 0 -16383 0\n", "", true, false},
    {"stick up past half presses W", 0, 0, STAY, 16, "0 0 0 16384\n", "W", true, false},
    {"stick up just short of half presses nothing", 0, 0, STAY, 16, "0 0 0 16383\n", "", true, false},
    {"stick down past half presses S", 0, 0, STAY, 16, "0 0 0 -16384\n", "S", true, false},
    {"stick down and left: a diagonal holds A and S", 0, 0, STAY, 16, "0 0 -30000 -30000\n", "AS", true,
     false},
    {"d-pad right with the stick left holds both", 0, 0, STAY, 16, "0 0x8 -32768 0\n", "DA", true, false},
    {"pad at rest again", 0, 0, STAY, 16, "0 0 0 0\n", "", true, false},
    {"Back asks the game to end with exit code 0", 0, 0, STAY, 16, "0 0x20 0 0\n", "", true, true},
    {"Back still held asks no more", 0, 0, STAY, 16, "0 0x20 0 0\n", "", true, false},
    {"Back let go", 0, 0, STAY, 16, "0 0 0 0\n", "", true, false},
    {"a second pad, in slot 2, and both hold right", 0, 0, STAY, 1000, "0 0x8 0 0\n1 0x8 0 0\n", "D", true,
     false},
    {"the second lets go: the first still holds D", 0, 0, STAY, 16, "0 0x8 0 0\n1 0 0 0\n", "D", true, false},
    {"the second holds right again and the first lets go: the second still holds D", 0, 0, STAY, 16,
     "0 0 0 0\n1 0x8 0 0\n", "D", true, false},
    {"the second lets go too", 0, 0, STAY, 16, "0 0 0 0\n1 0 0 0\n", "", true, false},
    {"the keyboard holds D and the second pad's stick right", KEY_D, 0, STAY, 16, "0 0 0 0\n1 0 32767 0\n",
     "D", true, false},
    {"the stick lets go: the keyboard still holds D", 0, 0, STAY, 16, "0 0 0 0\n1 0 0 0\n", "D", true, false},
    {"the first pad holds right and the keyboard lets go: the pad still holds D", 0, KEY_D, STAY, 16,
     "0 0x8 0 0\n1 0 0 0\n", "D", true, false},
    {"the pad lets go", 0, 0, STAY, 16, "0 0 0 0\n1 0 0 0\n", "", true, false},
    {"the keyboard holds W, the first pad right and down, the second left", KEY_W, 0, STAY, 16,
     "0 0x8 0 -32768\n1 0x4 0 0\n", "DAWS", true, false},
    {"the first pad unplugged lets go of D and S alone", 0, 0, STAY, 16, "1 0x4 0 0\n", "AW", true, false},
    {"the second pad lets go and so does the keyboard", 0, KEY_W, STAY, 16, "1 0 0 0\n", "", true, false},
    {"a pad plugged in again is not asked for within the second", 0, 0, STAY, 500, "0 0x2 0 0\n1 0 0 0\n", "",
     true, false},
    {"after the second it steers", 0, 0, STAY, 600, "0 0x2 0 0\n1 0 0 0\n", "S", true, false},
    {"the first pad holds right", 0, 0, STAY, 16, "0 0x8 0 0\n1 0 0 0\n", "D", true, false},
    {"another window takes the foreground: D let go, no pad asked", 0, 0, AWAY, 16, "0 0x8 0 0\n1 0 0 0\n",
     "", false, false},
    {"a pad used meanwhile steers nothing, and its Back ends nothing", 0, 0, STAY, 16,
     "0 0x2A 0 0\n1 0x1 0 0\n", "", false, false},
    {"the game back in front: right held through and the second pad's up pressed meanwhile wait, Back held"
     " through ends nothing",
     0, 0, BACK, 16, "0 0x28 0 0\n1 0x1 0 0\n", "", true, false},
    {"right and up still wait with Back let go", 0, 0, STAY, 16, "0 0x8 0 0\n1 0x1 0 0\n", "", true, false},
    {"right and up let go", 0, 0, STAY, 16, "0 0 0 0\n1 0 0 0\n", "", true, false},
    {"right and up pressed anew steer", 0, 0, STAY, 16, "0 0x8 0 0\n1 0x1 0 0\n", "DW", true, false},
    {"Back pressed anew ends the game", 0, 0, STAY, 16, "0 0x28 0 0\n1 0x1 0 0\n", "DW", true, true},
    {"Back let go", 0, 0, STAY, 16, "0 0x8 0 0\n1 0x1 0 0\n", "DW", true, false},
    // The loop reads no pad while the window is minimised, so only the window's messages can tell the
    // pads that the game was away.
    {"minimised: every key let go, no pad read", 0, 0, MINIMISE, 16, "0 0x8 0 0\n1 0x1 0 0\n", "", false,
     false},
    {"restored: right and up held through wait, and so does the second pad's left, pressed while"
     " minimised; the first pad's Back, pressed while minimised, ends nothing",
     0, 0, RESTORE, 16, "0 0x28 0 0\n1 0x5 0 0\n", "", true, false},
    {"all let go", 0, 0, STAY, 16, "0 0 0 0\n1 0 0 0\n", "", true, false},
    {"right and left pressed anew steer", 0, 0, STAY, 16, "0 0x8 0 0\n1 0x4 0 0\n", "DA", true, false},
    {"after the restore, Back pressed anew ends the game", 0, 0, STAY, 16, "0 0x28 0 0\n1 0x4 0 0\n", "DA",
     true, true},
};

bool Held(const char *held) {
  for (int code = 0; code < SHELL_KEY_COUNT; ++code) {
    const bool expected = (code == KEY_D && std::strchr(held, 'D') != nullptr) ||
                          (code == KEY_A && std::strchr(held, 'A') != nullptr) ||
                          (code == KEY_W && std::strchr(held, 'W') != nullptr) ||
                          (code == KEY_S && std::strchr(held, 'S') != nullptr);
    if (keys[code] != expected)
      return false;
  }
  return true;
}

// After the first read: the stand-in is the XInput the game loaded, under the name it was given.
void FindStandIn(const char *name) {
  char what[200];
  const char *const names[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
  for (const char *loaded : names) {
    HMODULE module = GetModuleHandleA(loaded);
    auto calls = module == NULL ? nullptr
                                : reinterpret_cast<CallsFunction>(
                                      reinterpret_cast<void (*)()>(GetProcAddress(module, "StandInCalls")));
    if (calls == nullptr)
      continue;
    std::snprintf(what, sizeof what, "the game's XInput is the stand-in as %s (%s expected)", loaded, name);
    Check(std::strcmp(loaded, name) == 0, what);
    standInCalls = calls;
    return;
  }
  std::snprintf(what, sizeof what, "the stand-in %s beside the program was loaded (WINEDLLOVERRIDES?)", name);
  Check(false, what);
}

void RunSteps(HWND game, HWND other, const char *standInName) {
  ULONGLONG now = 5000000;
  char what[320];
  for (const Step &step : steps) {
    if (step.keyDown != 0)
      ShellHoldKey(step.keyDown, SHELL_KEYBOARD, true);
    if (step.keyUp != 0)
      ShellHoldKey(step.keyUp, SHELL_KEYBOARD, false);
    bool focused = true;
    if (step.focus == AWAY) {
      focused = BringForward(other);
    } else if (step.focus == BACK) {
      focused = BringForward(game);
    } else if (step.focus == MINIMISE) {
      focused = Minimise(game);
    } else if (step.focus == RESTORE) {
      ShowWindow(game, SW_RESTORE);
      focused = BringForward(game);
    }
    WritePads(step.pads);
    now += step.advance;
    const long before = standInCalls != nullptr ? AllCalls() : 0;
    if (step.focus != MINIMISE)
      WindowsReadPadsAt(game, now);
    if (standInCalls == nullptr) {
      FindStandIn(standInName);
      if (standInCalls == nullptr)
        return;
    }
    const bool asked = AllCalls() > before;
    const bool quit = TakeQuit();
    std::snprintf(what, sizeof what, "%s (held \"%s\"%s%s)", step.what, step.held,
                  step.asks ? "" : ", not asked", step.quits ? ", quit" : "");
    Check(focused && Held(step.held) && asked == step.asks && quit == step.quits, what);
  }
}

// A pad in slot 1 is asked every pass; the three empty slots once a second.
void CheckEmptySlotsRate(HWND game) {
  WritePads("0 0 0 0\n");
  ULONGLONG now = 9000000;
  WindowsReadPadsAt(game, now);
  long before[4];
  for (DWORD slot = 0; slot < 4; ++slot)
    before[slot] = standInCalls(slot);
  for (int pass = 0; pass < 99; ++pass) {
    now += 10;
    WindowsReadPadsAt(game, now);
  }
  bool rate = standInCalls(0) - before[0] == 99;
  for (DWORD slot = 1; slot < 4; ++slot)
    rate = rate && standInCalls(slot) == before[slot];
  now += 10;
  WindowsReadPadsAt(game, now);
  for (DWORD slot = 1; slot < 4; ++slot)
    rate = rate && standInCalls(slot) == before[slot] + 1;
  char what[200];
  std::snprintf(what, sizeof what,
                "100 passes over a second: slot 1 asked %ld times, slots 2 to 4 %ld, %ld, %ld",
                standInCalls(0) - before[0], standInCalls(1) - before[1], standInCalls(2) - before[2],
                standInCalls(3) - before[3]);
  Check(rate, what);
  TakeQuit();
}

HWND MakeWindow(const char *title) {
  return CreateWindowExA(0, "PadProbe", title, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, NULL, NULL,
                         GetModuleHandle(NULL), NULL);
}

} // namespace

// The name the stand-in was given (xinput1_4.dll unless told), so that each of XInput's names can be
// shown to be loaded when those before it are missing.
int main(int argc, char **argv) {
  const char *standInName = argc > 1 ? argv[1] : "xinput1_4.dll";
  WNDCLASSA windowClass;
  std::memset(&windowClass, 0, sizeof(windowClass));
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = GetModuleHandle(NULL);
  windowClass.lpszClassName = "PadProbe";
  RegisterClassA(&windowClass);
  HWND game = MakeWindow("game");
  HWND other = MakeWindow("other");
  Check(game != NULL && other != NULL, "two windows with WndProc as their procedure can be created");
  if (game == NULL || other == NULL)
    return 1;
  Check(BringForward(game), "the game's window takes the foreground and the keyboard focus");
  TakeQuit();

  RunSteps(game, other, standInName);
  if (standInCalls != nullptr)
    CheckEmptySlotsRate(game);

  DestroyWindow(other);
  DestroyWindow(game);
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
