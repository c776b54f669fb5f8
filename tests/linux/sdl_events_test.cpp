// The Linux shell's event handling fed synthetic SDL events: keys, the focus, visibility, quitting.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_events.h"
#include "platform/shell.h"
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
    ShellReleaseAllKeys();
    bQuit = false;
    windowHidden = false;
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

} // namespace
