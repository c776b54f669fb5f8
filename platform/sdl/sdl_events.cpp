// The Linux shell's event handling: keys, gamepads, focus, visibility and the requests to quit.
#include "platform/sdl/sdl_events.h"

#include <SDL_gamecontroller.h>

#include "platform/pad_slots.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/shell_keys.h"
#include "world/world.h"

bool windowHidden = false;
bool windowResized = false;
bool padsAway = false;

namespace {

// The code each physical key set when it went down. Its key-up releases that code, whatever the
// layout or Num Lock say by then: a layout switched (or Num Lock pressed) while the key was held
// would otherwise map the release to another code and leave the player walking.
int pressedCode[SDL_NUM_SCANCODES];

void RecordKey(const SDL_KeyboardEvent &event, bool down) {
  const SDL_Scancode place = event.keysym.scancode;
  const bool known = place > SDL_SCANCODE_UNKNOWN && place < SDL_NUM_SCANCODES;
  int code = WindowsKeyCode(event.keysym.sym, place, (event.keysym.mod & KMOD_NUM) != 0);
  if (known) {
    const int before = pressedCode[place];
    if (down && before != 0 && before != code)
      ShellHoldKey(before, SHELL_KEYBOARD, false);
    if (!down && before != 0)
      code = before;
    pressedCode[place] = down ? code : 0;
  }
  if (code != 0)
    ShellHoldKey(code, SHELL_KEYBOARD, down);
}

// The open gamepads by the slot each holds (platform/pad_slots.h), and what each holds: its d-pad
// (direction bits) and its left stick, as the events last told. A slot's source is SHELL_FIRST_PAD
// plus its index.
struct Pad {
  SDL_GameController *controller;
  SDL_JoystickID id;
  unsigned dpad;
  Sint16 stickRight;
  Sint16 stickDown;
};
Pad pads[SHELL_PAD_COUNT];

int PadSlot(SDL_JoystickID id) { return PadSlotOf(id); }

unsigned PadDirections(const Pad &pad) {
  const double travel = SDL_JOYSTICK_AXIS_MAX;
  return ShellPadDirections(pad.dpad, pad.stickRight / travel, pad.stickDown / travel);
}

void SteerWithPad(int slot) {
  if (!padsAway)
    ShellSteer(SHELL_FIRST_PAD + slot, PadDirections(pads[slot]));
}

// Back with the keyboard: whatever each pad holds now was pressed before or while away.
void PadsBack() {
  padsAway = false;
  for (int slot = 0; slot < SHELL_PAD_COUNT; ++slot)
    if (pads[slot].controller != nullptr) {
      directionsWaiting[SHELL_FIRST_PAD + slot] |= PadDirections(pads[slot]);
      SteerWithPad(slot);
    }
}

// SDL reports every pad present at start as added too. A pad the slots have no room for waits for
// one to free (OpenWaitingPads); one that will not open steers nothing.
void OpenPad(int deviceIndex) {
  if (!PadSlotFreeExists())
    return;
  // Added twice (reported at start and again by the subsystem): one slot is enough.
  if (PadSlot(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0)
    return;
  SDL_GameController *controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr)
    return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (PadSlot(id) >= 0) {
    SDL_GameControllerClose(controller);
    return;
  }
  pads[PadSlotTake(id)] = Pad{controller, id, 0, 0, 0};
}

void ClosePad(int slot) {
  SDL_GameControllerClose(pads[slot].controller);
  PadSlotRelease(pads[slot].id);
  pads[slot] = Pad{};
}

// A slot freed: the pads still attached that found none when they came take the free slots, in
// SDL's order, all but the one just removed (SDL may list it until the event is handled).
void OpenWaitingPads(SDL_JoystickID removed) {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id != removed && PadSlot(id) < 0 && SDL_IsGameController(index))
      OpenPad(index);
  }
}

unsigned DpadDirection(Uint8 button) {
  switch (button) {
  case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    return SHELL_RIGHT;
  case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    return SHELL_LEFT;
  case SDL_CONTROLLER_BUTTON_DPAD_UP:
    return SHELL_UP;
  case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    return SHELL_DOWN;
  default:
    return 0;
  }
}

void PadButton(const SDL_ControllerButtonEvent &event, bool down) {
  const int slot = PadSlot(event.which);
  if (slot < 0)
    return;
  // Back (Select, View) is the pad's Escape.
  if (down && event.button == SDL_CONTROLLER_BUTTON_BACK && !padsAway)
    bQuit = true;
  const unsigned direction = DpadDirection(event.button);
  if (direction == 0)
    return;
  pads[slot].dpad = down ? pads[slot].dpad | direction : pads[slot].dpad & ~direction;
  SteerWithPad(slot);
}

void PadAxis(const SDL_ControllerAxisEvent &event) {
  const int slot = PadSlot(event.which);
  if (slot < 0)
    return;
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX)
    pads[slot].stickRight = event.value;
  else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY)
    pads[slot].stickDown = event.value;
  else
    return;
  SteerWithPad(slot);
}

void ReleaseAllKeys() {
  ShellReleaseAllKeys();
  padsAway = true;
  for (int &code : pressedCode)
    code = 0;
}

} // namespace

void HandleEvent(const SDL_Event &event) {
  switch (event.type) {
  case SDL_QUIT:
    bQuit = true;
    break;
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_CLOSE)
      bQuit = true;
    // SDL on X11 sends key-ups for held keys when the focus goes, but not every video driver
    // does; the release here does not depend on it.
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      ReleaseAllKeys();
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      PadsBack();
    else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
      windowHidden = true;
    else if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
             event.window.event == SDL_WINDOWEVENT_EXPOSED)
      windowHidden = false;
    // Sent after every change of size, by the program, the window manager or the screen; the
    // drawable's size is read where the window is known.
    else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      windowResized = true;
    break;
  case SDL_KEYDOWN:
    RecordKey(event.key, true);
    if (event.key.keysym.sym == SDLK_ESCAPE)
      bQuit = true;
    break;
  case SDL_KEYUP:
    RecordKey(event.key, false);
    break;
  case SDL_CONTROLLERDEVICEADDED:
    OpenPad(event.cdevice.which);
    break;
  case SDL_CONTROLLERDEVICEREMOVED: {
    const int slot = PadSlot(event.cdevice.which);
    if (slot >= 0) {
      ClosePad(slot);
      OpenWaitingPads(event.cdevice.which);
    }
    break;
  }
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP:
    PadButton(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN);
    break;
  case SDL_CONTROLLERAXISMOTION:
    PadAxis(event.caxis);
    break;
  default:
    break;
  }
}

void CloseGamepads() {
  for (int slot = 0; slot < SHELL_PAD_COUNT; ++slot)
    if (pads[slot].controller != nullptr)
      ClosePad(slot);
}

void ResetEvents() {
  CloseGamepads();
  ShellReset();
  windowHidden = false;
  windowResized = false;
  padsAway = false;
  for (int &code : pressedCode)
    code = 0;
}
