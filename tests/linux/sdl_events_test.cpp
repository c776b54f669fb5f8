// The Linux shell's event handling fed synthetic SDL events: keys, the focus, visibility, quitting.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_events.h"
#include "platform/shell.h"
#include "world/keys.h"
#include "world/world.h"

namespace {

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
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
