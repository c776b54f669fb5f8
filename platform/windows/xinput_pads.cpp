// The Windows game's gamepads: each XInput user slot is one source of platform/shell_keys.h's key holds.
#include "platform/windows/xinput_pads.h"

#include <xinput.h>

#include "platform/shell_keys.h"

namespace {

using GetStateFunction = DWORD(WINAPI *)(DWORD, XINPUT_STATE *);

// Asking an empty slot takes long on real machines, so a slot without a pad is asked again only
// after this many milliseconds.
constexpr ULONGLONG EMPTY_SLOT_INTERVAL = 1000;

bool loadTried = false;
GetStateFunction getState = nullptr;

struct Slot {
  bool connected;
  // Back was down at the last read (or the pad was not read): only a new press ends the game, so that
  // a Back held while the pad is plugged in or the window comes back does not.
  bool backHeld;
  // The game was away (minimised, behind another window, in its menu) since the last read: the
  // directions the next read finds held were pressed then, and wait to be let go.
  bool returning;
  ULONGLONG nextTry;
};
Slot slots[XUSER_MAX_COUNT];

// NAME from the system folder or the game's own, never from the current folder, which may be any
// folder the game was started from (a downloads folder holding a DLL of that name). The search flags
// came with AddDllDirectory (Windows 8, and Windows 7 with KB2533623); without them the current
// folder is taken out of the bare name's search, which already puts the game's folder and the
// system's first.
HMODULE LoadFromKnownFolders(const char *name) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel != NULL && GetProcAddress(kernel, "AddDllDirectory") != NULL)
    return LoadLibraryExA(name, NULL, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryA("");
  return LoadLibraryA(name);
}

// The newest XInput first; a system or Wine prefix without any leaves the keyboard alone. The DLL
// is loaded at run time so that the game imports nothing a system may lack.
void LoadXInput() {
  loadTried = true;
  const char *const names[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
  for (const char *name : names) {
    HMODULE module = LoadFromKnownFolders(name);
    if (module == NULL)
      continue;
    // Through void (*)(), the one function pointer type every other one converts from without a warning.
    getState = reinterpret_cast<GetStateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "XInputGetState")));
    if (getState != nullptr)
      return;
    FreeLibrary(module);
  }
}

unsigned DpadDirections(WORD buttons) {
  unsigned directions = 0;
  if (buttons & XINPUT_GAMEPAD_DPAD_RIGHT)
    directions |= SHELL_RIGHT;
  if (buttons & XINPUT_GAMEPAD_DPAD_LEFT)
    directions |= SHELL_LEFT;
  if (buttons & XINPUT_GAMEPAD_DPAD_UP)
    directions |= SHELL_UP;
  if (buttons & XINPUT_GAMEPAD_DPAD_DOWN)
    directions |= SHELL_DOWN;
  return directions;
}

} // namespace

void WindowsPadsAway() {
  for (Slot &slot : slots) {
    slot.backHeld = true;
    slot.returning = true;
  }
}

void WindowsReadPads(HWND window) { WindowsReadPadsAt(window, GetTickCount64()); }

void WindowsReadPadsAt(HWND window, ULONGLONG now) {
  if (!loadTried)
    LoadXInput();
  if (getState == nullptr)
    return;
  // XInput reports a pad whatever window has the focus: a pad used in another program must not steer
  // the game. What the pads held was let go when the focus left (WM_KILLFOCUS).
  if (GetForegroundWindow() != window) {
    WindowsPadsAway();
    return;
  }
  for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index) {
    Slot &slot = slots[index];
    const int source = SHELL_FIRST_PAD + static_cast<int>(index);
    if (!slot.connected && now < slot.nextTry)
      continue;
    XINPUT_STATE state;
    ZeroMemory(&state, sizeof state);
    if (getState(index, &state) != ERROR_SUCCESS) {
      if (slot.connected)
        ShellReleaseSource(source);
      slot = Slot{false, true, false, now + EMPTY_SLOT_INTERVAL};
      continue;
    }
    if (!slot.connected)
      slot = Slot{true, true, slot.returning, 0};
    const XINPUT_GAMEPAD &pad = state.Gamepad;
    const bool back = (pad.wButtons & XINPUT_GAMEPAD_BACK) != 0;
    // Back (View) is the pad's Escape, with Escape's exit code.
    if (back && !slot.backHeld)
      PostQuitMessage(0);
    slot.backHeld = back;
    // The stick's up is positive, the shell's down is.
    const double travel = 32767.0;
    const unsigned directions = ShellPadDirections(DpadDirections(pad.wButtons), pad.sThumbLX / travel,
                                                   -static_cast<double>(pad.sThumbLY) / travel);
    if (slot.returning)
      directionsWaiting[source] |= directions;
    slot.returning = false;
    ShellSteer(source, directions);
  }
}
