// The SDL keycode to virtual-key code table: movement keys, Escape, the keypad with and without
// Num Lock, and keys the game does not know.
#include "platform/sdl/sdl_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
  SDL_Keycode key;
  bool numLock;
  int expected;
};

// Every case is checked in both Num Lock states where the state should not matter.
TEST(SdlKeys, KeysThatIgnoreNumLock) {
  const KeyCase cases[] = {
      {SDLK_w, false, 0x57},         {SDLK_a, false, 0x41},        {SDLK_s, false, 0x53},
      {SDLK_d, false, 0x44},         {SDLK_z, false, 0x5A},        {SDLK_0, false, 0x30},
      {SDLK_9, false, 0x39},         {SDLK_ESCAPE, false, 0x1B},   {SDLK_SPACE, false, 0x20},
      {SDLK_RETURN, false, 0x0D},    {SDLK_KP_ENTER, false, 0x0D}, {SDLK_LEFT, false, 0x25},
      {SDLK_UP, false, 0x26},        {SDLK_RIGHT, false, 0x27},    {SDLK_DOWN, false, 0x28},
      {SDLK_LSHIFT, false, 0x10},    {SDLK_RSHIFT, false, 0x10},   {SDLK_RCTRL, false, 0x11},
      {SDLK_F1, false, 0x70},        {SDLK_F12, false, 0x7B},      {SDLK_TAB, false, 0x09},
      {SDLK_BACKSPACE, false, 0x08}, {SDLK_KP_PLUS, false, 0x6B},  {SDLK_SLASH, false, 0xBF},
  };
  for (const KeyCase &c : cases) {
    EXPECT_EQ(WindowsKeyCode(c.key, SDL_SCANCODE_UNKNOWN, false), c.expected) << SDL_GetKeyName(c.key);
    EXPECT_EQ(WindowsKeyCode(c.key, SDL_SCANCODE_UNKNOWN, true), c.expected) << SDL_GetKeyName(c.key);
  }
}

TEST(SdlKeys, KeypadFollowsNumLock) {
  const KeyCase cases[] = {
      {SDLK_KP_0, true, 0x60},      {SDLK_KP_0, false, 0x2D},      // Insert
      {SDLK_KP_1, true, 0x61},      {SDLK_KP_1, false, 0x23},      // End
      {SDLK_KP_2, true, 0x62},      {SDLK_KP_2, false, 0x28},      // Down
      {SDLK_KP_3, true, 0x63},      {SDLK_KP_3, false, 0x22},      // Page Down
      {SDLK_KP_4, true, 0x64},      {SDLK_KP_4, false, 0x25},      // Left
      {SDLK_KP_5, true, 0x65},      {SDLK_KP_5, false, 0x0C},      // Clear
      {SDLK_KP_6, true, 0x66},      {SDLK_KP_6, false, 0x27},      // Right
      {SDLK_KP_7, true, 0x67},      {SDLK_KP_7, false, 0x24},      // Home
      {SDLK_KP_8, true, 0x68},      {SDLK_KP_8, false, 0x26},      // Up
      {SDLK_KP_9, true, 0x69},      {SDLK_KP_9, false, 0x21},      // Page Up
      {SDLK_KP_PERIOD, true, 0x6E}, {SDLK_KP_PERIOD, false, 0x2E}, // Delete
  };
  for (const KeyCase &c : cases)
    EXPECT_EQ(WindowsKeyCode(c.key, SDL_SCANCODE_UNKNOWN, c.numLock), c.expected)
        << SDL_GetKeyName(c.key) << (c.numLock ? " with" : " without") << " Num Lock";
}

// Letters and digits cover their whole ranges, each letter on its own code.
TEST(SdlKeys, EveryLetterAndDigit) {
  for (SDL_Keycode key = SDLK_a; key <= SDLK_z; ++key)
    EXPECT_EQ(WindowsKeyCode(key, SDL_SCANCODE_UNKNOWN, false), 'A' + (key - SDLK_a)) << SDL_GetKeyName(key);
  for (SDL_Keycode key = SDLK_0; key <= SDLK_9; ++key)
    EXPECT_EQ(WindowsKeyCode(key, SDL_SCANCODE_UNKNOWN, false), '0' + (key - SDLK_0)) << SDL_GetKeyName(key);
}

// A keycode the table does not know takes the code of its place on a US keyboard; one it knows
// keeps its own code wherever it sits (the French Z in W's place is Z), and a place the table does
// not know still gives 0.
TEST(SdlKeys, UnknownKeycodesTakeTheirPlace) {
  const struct {
    SDL_Keycode key;
    SDL_Scancode place;
    int expected;
  } cases[] = {
      {0x446, SDL_SCANCODE_W, 'W'},  {0x3B1, SDL_SCANCODE_A, 'A'},          {0x5D3, SDL_SCANCODE_S, 'S'},
      {0xE9, SDL_SCANCODE_2, '2'},   {0xF6, SDL_SCANCODE_SEMICOLON, 0xBA},  {SDLK_z, SDL_SCANCODE_W, 'Z'},
      {SDLK_w, SDL_SCANCODE_Z, 'W'}, {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'}, {0x446, SDL_SCANCODE_UNKNOWN, 0},
      {0x446, SDL_SCANCODE_LALT, 0}, {SDLK_KP_4, SDL_SCANCODE_KP_4, 0x64},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WindowsKeyCode(c.key, c.place, true), c.expected)
        << "keycode " << c.key << " at " << SDL_GetScancodeName(c.place);
}

// Unknown keys give 0, which the shell does not record; nothing gives a code outside the table.
TEST(SdlKeys, UnknownKeysAreNotRecorded) {
  const SDL_Keycode unknown[] = {SDLK_UNKNOWN,   SDLK_LALT, SDLK_LGUI, SDLK_MENU,
                                 SDLK_AUDIOPLAY, SDLK_F24,  0x7fffffff};
  for (SDL_Keycode key : unknown)
    EXPECT_EQ(WindowsKeyCode(key, SDL_SCANCODE_UNKNOWN, true), 0) << key;
  for (SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN; scancode < SDL_NUM_SCANCODES;
       scancode = static_cast<SDL_Scancode>(scancode + 1)) {
    SDL_Keycode key = SDL_SCANCODE_TO_KEYCODE(scancode);
    for (bool numLock : {false, true}) {
      int code = WindowsKeyCode(key, scancode, numLock);
      EXPECT_GE(code, 0);
      EXPECT_LT(code, 256);
    }
  }
}

} // namespace
