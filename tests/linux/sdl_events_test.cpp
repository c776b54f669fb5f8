// The Linux shell's event handling fed synthetic SDL events: keys, the focus, visibility, quitting;
// and SDL's virtual game controllers, their events coming through SDL's own queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/sdl_events.h"
#include "platform/shell_keys.h"
#include "world/keys.h"
#include "world/world.h"

namespace {

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
              SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = place;
  event.key.keysym.mod = mod;
  return event;
}

// The one entry of the key table that is set, -1 for none, -2 for several.
int HeldKey() {
  int held = -1;
  for (int code = 0; code < SHELL_KEY_COUNT; ++code)
    if (keys[code])
      held = held == -1 ? code : -2;
  return held;
}

SDL_Event Window(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

class SdlEvents : public testing::Test {
protected:
  void SetUp() override {
    ResetEvents();
    bQuit = false;
  }
};

TEST_F(SdlEvents, KeyDownHoldsAndKeyUpReleases) {
  HandleEvent(Key(SDL_KEYDOWN, SDLK_d));
  HandleEvent(Key(SDL_KEYDOWN, SDLK_w));
  EXPECT_TRUE(keys[KEY_D]);
  EXPECT_TRUE(keys[KEY_W]);
  HandleEvent(Key(SDL_KEYUP, SDLK_d));
  EXPECT_FALSE(keys[KEY_D]);
  EXPECT_TRUE(keys[KEY_W]);
  // The keypad's 4 is the number key only with Num Lock on.
  HandleEvent(Key(SDL_KEYDOWN, SDLK_KP_4, KMOD_NUM));
  EXPECT_TRUE(keys[KEY_NUMPAD4]);
  EXPECT_FALSE(bQuit);
}

// The movement keys as SDL2 reports them under each layout: the keycode is the layout's character,
// the scancode the key's place. Latin layouts keep their letters (the French W sits in US Z's place,
// and the key in W's place is Z there); the others walk by place.
TEST_F(SdlEvents, MovementKeysUnderKeyboardLayouts) {
  const struct {
    const char *layout;
    SDL_Keycode key;
    SDL_Scancode place;
    int expected;
  } cases[] = {
      {"us", SDLK_w, SDL_SCANCODE_W, KEY_W}, {"us", SDLK_a, SDL_SCANCODE_A, KEY_A},
      {"us", SDLK_s, SDL_SCANCODE_S, KEY_S}, {"us", SDLK_d, SDL_SCANCODE_D, KEY_D},
      {"ru", 0x446, SDL_SCANCODE_W, KEY_W},  {"ru", 0x444, SDL_SCANCODE_A, KEY_A},
      {"ru", 0x44B, SDL_SCANCODE_S, KEY_S},  {"ru", 0x432, SDL_SCANCODE_D, KEY_D},
      {"uk", 0x446, SDL_SCANCODE_W, KEY_W},  {"uk", 0x444, SDL_SCANCODE_A, KEY_A},
      {"uk", 0x456, SDL_SCANCODE_S, KEY_S},  {"uk", 0x432, SDL_SCANCODE_D, KEY_D},
      {"el", 0x3C2, SDL_SCANCODE_W, KEY_W},  {"el", 0x3B1, SDL_SCANCODE_A, KEY_A},
      {"el", 0x3C3, SDL_SCANCODE_S, KEY_S},  {"el", 0x3B4, SDL_SCANCODE_D, KEY_D},
      {"fr", SDLK_w, SDL_SCANCODE_Z, KEY_W}, {"fr", SDLK_a, SDL_SCANCODE_Q, KEY_A},
      {"fr", SDLK_s, SDL_SCANCODE_S, KEY_S}, {"fr", SDLK_d, SDL_SCANCODE_D, KEY_D},
      {"fr", SDLK_z, SDL_SCANCODE_W, 'Z'},   {"fr", SDLK_q, SDL_SCANCODE_A, 'Q'},
      {"de", SDLK_w, SDL_SCANCODE_W, KEY_W}, {"de", SDLK_a, SDL_SCANCODE_A, KEY_A},
      {"de", SDLK_s, SDL_SCANCODE_S, KEY_S}, {"de", SDLK_d, SDL_SCANCODE_D, KEY_D},
      {"de", SDLK_z, SDL_SCANCODE_Y, 'Z'},   {"de", SDLK_y, SDL_SCANCODE_Z, 'Y'},
  };
  for (const auto &c : cases) {
    HandleEvent(Key(SDL_KEYDOWN, c.key, KMOD_NUM, c.place));
    EXPECT_EQ(HeldKey(), c.expected) << c.layout << " keycode " << c.key << " pressed";
    HandleEvent(Key(SDL_KEYUP, c.key, KMOD_NUM, c.place));
    EXPECT_EQ(HeldKey(), -1) << c.layout << " keycode " << c.key << " released";
  }
}

// A key let go after the layout (or Num Lock) changed under it releases what it pressed; another key
// held meanwhile stays held.
TEST_F(SdlEvents, ReleaseAfterTheLayoutChangedReleasesWhatWasPressed) {
  const struct {
    SDL_Keycode down;
    Uint16 downMod;
    SDL_Keycode up;
    Uint16 upMod;
    SDL_Scancode place;
    int pressed;
  } cases[] = {
      {SDLK_z, KMOD_NONE, SDLK_w, KMOD_NONE, SDL_SCANCODE_W, 'Z'},  // fr, then us
      {0x446, KMOD_NONE, SDLK_z, KMOD_NONE, SDL_SCANCODE_W, KEY_W}, // ru, then fr
      {SDLK_d, KMOD_NONE, 0x432, KMOD_NONE, SDL_SCANCODE_D, KEY_D}, // us, then ru
      {SDLK_KP_4, KMOD_NUM, SDLK_KP_4, KMOD_NONE, SDL_SCANCODE_KP_4, KEY_NUMPAD4},
  };
  for (const auto &c : cases) {
    HandleEvent(Key(SDL_KEYDOWN, SDLK_s, KMOD_NONE, SDL_SCANCODE_S));
    HandleEvent(Key(SDL_KEYDOWN, c.down, c.downMod, c.place));
    EXPECT_TRUE(keys[c.pressed]) << "keycode " << c.down;
    HandleEvent(Key(SDL_KEYUP, c.up, c.upMod, c.place));
    EXPECT_EQ(HeldKey(), KEY_S) << "keycode " << c.down << " let go as " << c.up;
    HandleEvent(Key(SDL_KEYUP, SDLK_s, KMOD_NONE, SDL_SCANCODE_S));
    EXPECT_EQ(HeldKey(), -1);
  }
}

TEST_F(SdlEvents, LosingTheFocusReleasesEveryKey) {
  HandleEvent(Key(SDL_KEYDOWN, SDLK_d));
  HandleEvent(Key(SDL_KEYDOWN, SDLK_s));
  HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(keys[KEY_D]);
  HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  for (int code = 0; code < SHELL_KEY_COUNT; ++code)
    EXPECT_FALSE(keys[code]) << "key " << code;
  EXPECT_FALSE(bQuit);
}

TEST_F(SdlEvents, EscapeAndTheCloseRequestsQuitAndNothingElseDoes) {
  HandleEvent(Key(SDL_KEYUP, SDLK_ESCAPE));
  HandleEvent(Key(SDL_KEYDOWN, SDLK_a));
  HandleEvent(Key(SDL_KEYDOWN, SDLK_q));
  HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  HandleEvent(Window(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_FALSE(bQuit);

  const SDL_Event quitting[] = {Key(SDL_KEYDOWN, SDLK_ESCAPE), Window(SDL_WINDOWEVENT_CLOSE),
                                SDL_Event{SDL_QUIT}};
  for (const SDL_Event &event : quitting) {
    bQuit = false;
    HandleEvent(event);
    EXPECT_TRUE(bQuit) << "event type " << event.type;
  }
}

TEST_F(SdlEvents, HiddenFromMinimisedOrHiddenUntilShownAgain) {
  const struct {
    Uint8 what;
    bool hidden;
  } steps[] = {{SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_FOCUS_LOST, true},
               {SDL_WINDOWEVENT_RESTORED, false}, {SDL_WINDOWEVENT_HIDDEN, true},
               {SDL_WINDOWEVENT_SHOWN, false},    {SDL_WINDOWEVENT_MINIMIZED, true},
               {SDL_WINDOWEVENT_EXPOSED, false}};
  for (const auto &step : steps) {
    HandleEvent(Window(step.what));
    EXPECT_EQ(windowHidden, step.hidden) << "after window event " << static_cast<int>(step.what);
  }
}

// SDL's game-controller subsystem with no window (a window without the keyboard focus would get no
// pad events) and virtual pads, which SDL maps as game controllers: their presses go through SDL's
// queue into HandleEvent as a real pad's do.
class SdlPads : public SdlEvents {
protected:
  void SetUp() override {
    SdlEvents::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    CloseGamepads();
    for (SDL_Joystick *pad : attached)
      SDL_JoystickClose(pad);
    SDL_Quit();
  }

  // A virtual pad with every button and axis of a game controller, opened as a joystick to set its
  // state; the game opens it when HandleEvent sees it added.
  SDL_Joystick *Attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Quorvale test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    SDL_Joystick *pad = SDL_JoystickOpen(index);
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    attached.push_back(pad);
    Deliver();
    return pad;
  }

  void Detach(SDL_Joystick *pad) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == id) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
      }
    Deliver();
  }

  void Button(SDL_Joystick *pad, SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0);
    Deliver();
  }

  void Axis(SDL_Joystick *pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(pad, axis, value);
    Deliver();
  }

  // Every event SDL has for us, in order, as the game's loop hands them on. The virtual driver posts
  // a new state on the next pump, so this is all there is to wait for.
  static void Deliver() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      HandleEvent(event);
  }

  std::vector<SDL_Joystick *> attached;
};

TEST_F(SdlPads, TheDpadPressesTheMovementKeysAndLettingGoReleasesThem) {
  SDL_Joystick *pad = Attach();
  const struct {
    SDL_GameControllerButton button;
    int key;
  } directions[] = {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_D},
                    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_A},
                    {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_W},
                    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_S}};
  for (const auto &direction : directions) {
    Button(pad, direction.button, true);
    EXPECT_TRUE(keys[direction.key]) << "d-pad button " << direction.button;
    Button(pad, direction.button, false);
    EXPECT_FALSE(keys[direction.key]) << "d-pad button " << direction.button;
  }
  // A diagonal holds two keys; other buttons press nothing.
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  Button(pad, SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(keys[KEY_D] && keys[KEY_W]);
  EXPECT_FALSE(keys[KEY_A] || keys[KEY_S]);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  EXPECT_TRUE(keys[KEY_D]);
  EXPECT_FALSE(keys[KEY_W]);
  EXPECT_FALSE(bQuit);
}

TEST_F(SdlPads, TheLeftStickPressesPastHalfItsTravel) {
  SDL_Joystick *pad = Attach();
  const struct {
    SDL_GameControllerAxis axis;
    Sint16 value;
    int key; // 0: none of the movement keys
  } steps[] = {{SDL_CONTROLLER_AXIS_LEFTX, 16384, KEY_D},  {SDL_CONTROLLER_AXIS_LEFTX, 16383, 0},
               {SDL_CONTROLLER_AXIS_LEFTX, 4000, 0},       {SDL_CONTROLLER_AXIS_LEFTX, -32768, KEY_A},
               {SDL_CONTROLLER_AXIS_LEFTX, 0, 0},          {SDL_CONTROLLER_AXIS_LEFTY, 32767, KEY_S},
               {SDL_CONTROLLER_AXIS_LEFTY, -3000, 0},      {SDL_CONTROLLER_AXIS_LEFTY, -20000, KEY_W},
               {SDL_CONTROLLER_AXIS_LEFTY, 0, 0},          {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
               {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 0}};
  for (const auto &step : steps) {
    Axis(pad, step.axis, step.value);
    for (int key : {KEY_D, KEY_A, KEY_W, KEY_S})
      EXPECT_EQ(keys[key], key == step.key)
          << "axis " << step.axis << " at " << step.value << ", key " << key;
  }
  // Both axes past half: a diagonal.
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_TRUE(keys[KEY_A] && keys[KEY_S]);
  EXPECT_FALSE(keys[KEY_D] || keys[KEY_W]);
}

TEST_F(SdlPads, BackEndsTheGame) {
  SDL_Joystick *pad = Attach();
  Button(pad, SDL_CONTROLLER_BUTTON_GUIDE, true);
  Button(pad, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_FALSE(bQuit);
  Button(pad, SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_TRUE(bQuit);
}

TEST_F(SdlPads, HoldsOfEachPadAndOfTheKeyboardAreKeptApart) {
  SDL_Joystick *first = Attach();
  // A pad plugged in while the game runs steers at once.
  SDL_Joystick *second = Attach();
  Button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Button(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_TRUE(keys[KEY_D]) << "the second pad still holds right";
  Button(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_FALSE(keys[KEY_D]);

  // A key held on the keyboard stays held when the pad lets go of it, and the other way round.
  HandleEvent(Key(SDL_KEYDOWN, SDLK_d));
  Axis(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Axis(second, SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_TRUE(keys[KEY_D]) << "the keyboard still holds D";
  Button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  HandleEvent(Key(SDL_KEYUP, SDLK_d));
  EXPECT_TRUE(keys[KEY_D]) << "the pad still holds right";
  Button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_FALSE(keys[KEY_D]);
}

TEST_F(SdlPads, APadUnpluggedLetsGoOfWhatItHeld) {
  SDL_Joystick *pad = Attach();
  SDL_Joystick *other = Attach();
  HandleEvent(Key(SDL_KEYDOWN, SDLK_w));
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  Button(other, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  ASSERT_TRUE(keys[KEY_D] && keys[KEY_S] && keys[KEY_A]);
  Detach(pad);
  EXPECT_FALSE(keys[KEY_D] || keys[KEY_S]);
  EXPECT_TRUE(keys[KEY_W] && keys[KEY_A]) << "the keyboard's and the other pad's holds stay";
  // The other pad goes on steering, and a pad plugged in again steers anew.
  Button(other, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_FALSE(keys[KEY_A]);
  SDL_Joystick *again = Attach();
  Button(again, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_TRUE(keys[KEY_S]);
}

// Pads beyond the last slot steer nothing while every slot is taken; the first of them steers once a
// pad is unplugged, the next once another is.
TEST_F(SdlPads, APadBeyondTheSlotsSteersOnceASlotFrees) {
  std::vector<SDL_Joystick *> steering;
  for (int slot = 0; slot < SHELL_PAD_COUNT; ++slot)
    steering.push_back(Attach());
  SDL_Joystick *ninth = Attach();
  SDL_Joystick *tenth = Attach();
  Button(ninth, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Button(tenth, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(HeldKey(), -1) << "pads beyond the slots steer while every slot is taken";
  Button(ninth, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  Button(tenth, SDL_CONTROLLER_BUTTON_DPAD_UP, false);

  Detach(steering[0]);
  Button(ninth, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(HeldKey(), KEY_S) << "the ninth pad, with the first pad's slot free";
  Button(tenth, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_FALSE(keys[KEY_W]) << "the tenth pad, with no slot free";
  Button(tenth, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  // The pads that had slots keep them and steer on, apart from the newcomer.
  Button(steering[SHELL_PAD_COUNT - 1], SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Button(ninth, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  EXPECT_EQ(HeldKey(), KEY_A);
  Button(steering[SHELL_PAD_COUNT - 1], SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

  Detach(ninth);
  Button(tenth, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(HeldKey(), KEY_W) << "the tenth pad, with the ninth's slot free";
}

TEST_F(SdlPads, LosingTheFocusReleasesThePadsKeys) {
  SDL_Joystick *pad = Attach();
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  ASSERT_TRUE(keys[KEY_D] && keys[KEY_W]);
  HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(keys[KEY_D] || keys[KEY_W]);
  // What was held through the loss waits for its next press, as a key does; a new press steers.
  HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_TRUE(keys[KEY_A]);
  EXPECT_FALSE(keys[KEY_D] || keys[KEY_W]);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_TRUE(keys[KEY_D]);
  EXPECT_FALSE(keys[KEY_W]);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  EXPECT_TRUE(keys[KEY_W]);
}

// A pad used while the game lacks the keyboard (SDL may still deliver it) steers nothing and ends
// nothing, and what it holds on the return waits to be let go, as the Windows game's pads do.
TEST_F(SdlPads, WhatAPadPressesWhileAwayWaitsForItsNextPress) {
  SDL_Joystick *pad = Attach();
  for (Uint8 away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(away == SDL_WINDOWEVENT_FOCUS_LOST ? "focus lost" : "minimised, then the focus lost");
    HandleEvent(Window(away));
    HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Button(pad, SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(HeldKey(), -1) << "while away";
    EXPECT_FALSE(bQuit) << "Back while away";
    HandleEvent(Window(SDL_WINDOWEVENT_RESTORED));
    HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(HeldKey(), -1) << "on the return, with right, up and Back held";
    EXPECT_FALSE(bQuit);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(HeldKey(), KEY_D) << "right pressed anew";
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    EXPECT_TRUE(keys[KEY_D] && keys[KEY_W]) << "up pressed anew";
    Button(pad, SDL_CONTROLLER_BUTTON_BACK, false);
    Button(pad, SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_TRUE(bQuit) << "Back pressed anew";
    bQuit = false;
    Button(pad, SDL_CONTROLLER_BUTTON_BACK, false);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    ASSERT_EQ(HeldKey(), -1);
  }
}

} // namespace
