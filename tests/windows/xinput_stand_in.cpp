// A stand-in xinput1_4.dll for the Wine tests: the pads are what the file pads.txt in the current
// folder says, one line "SLOT BUTTONS STICK_X STICK_Y" a connected pad (XInput's button bits and its
// left stick, up positive); a slot without a line has no pad. It counts the calls for each slot, and
// once loaded it adds a line to stand_in.log in its own folder, so that a test can tell which copy a
// program loaded, or that it loaded none.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <cstring>

namespace {
long calls[XUSER_MAX_COUNT];
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  char path[MAX_PATH + 16];
  const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  char *slash = std::strrchr(path, '\\');
  if (length == 0 || length >= MAX_PATH || slash == nullptr)
    return TRUE;
  std::strcpy(slash + 1, "stand_in.log");
  // Kernel calls only: the C library may not be ready while a DLL is loaded.
  HANDLE log = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (log != INVALID_HANDLE_VALUE) {
    const char line[] = "loaded\r\n";
    DWORD written = 0;
    WriteFile(log, line, sizeof line - 1, &written, NULL);
    CloseHandle(log);
  }
  return TRUE;
}

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, XINPUT_STATE *state) {
  if (slot >= XUSER_MAX_COUNT || state == nullptr)
    return ERROR_BAD_ARGUMENTS;
  ++calls[slot];
  std::FILE *file = std::fopen("pads.txt", "r");
  if (file == nullptr)
    return ERROR_DEVICE_NOT_CONNECTED;
  DWORD result = ERROR_DEVICE_NOT_CONNECTED;
  unsigned long number = 0;
  int buttons = 0;
  int x = 0;
  int y = 0;
  while (std::fscanf(file, "%lu %i %i %i", &number, &buttons, &x, &y) == 4)
    if (number == slot) {
      std::memset(state, 0, sizeof *state);
      state->dwPacketNumber = static_cast<DWORD>(calls[slot]);
      state->Gamepad.wButtons = static_cast<WORD>(buttons);
      state->Gamepad.sThumbLX = static_cast<SHORT>(x);
      state->Gamepad.sThumbLY = static_cast<SHORT>(y);
      result = ERROR_SUCCESS;
    }
  std::fclose(file);
  return result;
}

// How many times XInputGetState was asked about SLOT.
extern "C" __declspec(dllexport) long StandInCalls(DWORD slot) {
  return slot < XUSER_MAX_COUNT ? calls[slot] : -1;
}
