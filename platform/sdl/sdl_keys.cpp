// The one table from SDL keys to Windows virtual-key codes: by keycode, or by the key's place where
// the layout gives the key a character the table does not know.
#include "platform/sdl/sdl_keys.h"

#include "world/keys.h"

namespace {

struct KeyMapping {
  SDL_Keycode key;
  // Where the key sits on a US keyboard.
  SDL_Scancode place;
  int numLockOn;
  int numLockOff;
};

// A key whose code does not depend on Num Lock.
constexpr KeyMapping Same(SDL_Keycode key, SDL_Scancode place, int code) { return {key, place, code, code}; }

constexpr KeyMapping KEY_TABLE[] = {
    // SDL names letters by their lower-case character, Windows by the upper-case one.
    Same(SDLK_a, SDL_SCANCODE_A, 'A'),
    Same(SDLK_b, SDL_SCANCODE_B, 'B'),
    Same(SDLK_c, SDL_SCANCODE_C, 'C'),
    Same(SDLK_d, SDL_SCANCODE_D, 'D'),
    Same(SDLK_e, SDL_SCANCODE_E, 'E'),
    Same(SDLK_f, SDL_SCANCODE_F, 'F'),
    Same(SDLK_g, SDL_SCANCODE_G, 'G'),
    Same(SDLK_h, SDL_SCANCODE_H, 'H'),
    Same(SDLK_i, SDL_SCANCODE_I, 'I'),
    Same(SDLK_j, SDL_SCANCODE_J, 'J'),
    Same(SDLK_k, SDL_SCANCODE_K, 'K'),
    Same(SDLK_l, SDL_SCANCODE_L, 'L'),
    Same(SDLK_m, SDL_SCANCODE_M, 'M'),
    Same(SDLK_n, SDL_SCANCODE_N, 'N'),
    Same(SDLK_o, SDL_SCANCODE_O, 'O'),
    Same(SDLK_p, SDL_SCANCODE_P, 'P'),
    Same(SDLK_q, SDL_SCANCODE_Q, 'Q'),
    Same(SDLK_r, SDL_SCANCODE_R, 'R'),
    Same(SDLK_s, SDL_SCANCODE_S, 'S'),
    Same(SDLK_t, SDL_SCANCODE_T, 'T'),
    Same(SDLK_u, SDL_SCANCODE_U, 'U'),
    Same(SDLK_v, SDL_SCANCODE_V, 'V'),
    Same(SDLK_w, SDL_SCANCODE_W, 'W'),
    Same(SDLK_x, SDL_SCANCODE_X, 'X'),
    Same(SDLK_y, SDL_SCANCODE_Y, 'Y'),
    Same(SDLK_z, SDL_SCANCODE_Z, 'Z'),
    Same(SDLK_0, SDL_SCANCODE_0, '0'),
    Same(SDLK_1, SDL_SCANCODE_1, '1'),
    Same(SDLK_2, SDL_SCANCODE_2, '2'),
    Same(SDLK_3, SDL_SCANCODE_3, '3'),
    Same(SDLK_4, SDL_SCANCODE_4, '4'),
    Same(SDLK_5, SDL_SCANCODE_5, '5'),
    Same(SDLK_6, SDL_SCANCODE_6, '6'),
    Same(SDLK_7, SDL_SCANCODE_7, '7'),
    Same(SDLK_8, SDL_SCANCODE_8, '8'),
    Same(SDLK_9, SDL_SCANCODE_9, '9'),
    Same(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KEY_BACK),
    Same(SDLK_TAB, SDL_SCANCODE_TAB, KEY_TAB),
    Same(SDLK_RETURN, SDL_SCANCODE_RETURN, KEY_RETURN),
    Same(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KEY_RETURN),
    // Windows reports either Shift or Ctrl key by the one shared code.
    Same(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KEY_SHIFT),
    Same(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KEY_SHIFT),
    Same(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KEY_CONTROL),
    Same(SDLK_RCTRL, SDL_SCANCODE_RCTRL, KEY_CONTROL),
    Same(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KEY_PAUSE),
    Same(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KEY_CAPITAL),
    Same(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KEY_ESCAPE),
    Same(SDLK_SPACE, SDL_SCANCODE_SPACE, KEY_SPACE),
    Same(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KEY_PRIOR),
    Same(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KEY_NEXT),
    Same(SDLK_END, SDL_SCANCODE_END, KEY_END),
    Same(SDLK_HOME, SDL_SCANCODE_HOME, KEY_HOME),
    Same(SDLK_LEFT, SDL_SCANCODE_LEFT, KEY_LEFT),
    Same(SDLK_UP, SDL_SCANCODE_UP, KEY_UP),
    Same(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KEY_RIGHT),
    Same(SDLK_DOWN, SDL_SCANCODE_DOWN, KEY_DOWN),
    Same(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KEY_SNAPSHOT),
    Same(SDLK_INSERT, SDL_SCANCODE_INSERT, KEY_INSERT),
    Same(SDLK_DELETE, SDL_SCANCODE_DELETE, KEY_DELETE),
    // The keypad digits and period: their own codes with Num Lock on, otherwise the navigation key
    // printed beside them.
    {SDLK_KP_0, SDL_SCANCODE_KP_0, KEY_NUMPAD0 + 0, KEY_INSERT},
    {SDLK_KP_1, SDL_SCANCODE_KP_1, KEY_NUMPAD0 + 1, KEY_END},
    {SDLK_KP_2, SDL_SCANCODE_KP_2, KEY_NUMPAD0 + 2, KEY_DOWN},
    {SDLK_KP_3, SDL_SCANCODE_KP_3, KEY_NUMPAD0 + 3, KEY_NEXT},
    {SDLK_KP_4, SDL_SCANCODE_KP_4, KEY_NUMPAD0 + 4, KEY_LEFT},
    {SDLK_KP_5, SDL_SCANCODE_KP_5, KEY_NUMPAD0 + 5, KEY_CLEAR},
    {SDLK_KP_6, SDL_SCANCODE_KP_6, KEY_NUMPAD0 + 6, KEY_RIGHT},
    {SDLK_KP_7, SDL_SCANCODE_KP_7, KEY_NUMPAD0 + 7, KEY_HOME},
    {SDLK_KP_8, SDL_SCANCODE_KP_8, KEY_NUMPAD0 + 8, KEY_UP},
    {SDLK_KP_9, SDL_SCANCODE_KP_9, KEY_NUMPAD0 + 9, KEY_PRIOR},
    {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KEY_DECIMAL, KEY_DELETE},
    Same(SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, KEY_MULTIPLY),
    Same(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KEY_ADD),
    Same(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT),
    Same(SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KEY_DIVIDE),
    Same(SDLK_F1, SDL_SCANCODE_F1, KEY_F1 + 0),
    Same(SDLK_F2, SDL_SCANCODE_F2, KEY_F1 + 1),
    Same(SDLK_F3, SDL_SCANCODE_F3, KEY_F1 + 2),
    Same(SDLK_F4, SDL_SCANCODE_F4, KEY_F1 + 3),
    Same(SDLK_F5, SDL_SCANCODE_F5, KEY_F1 + 4),
    Same(SDLK_F6, SDL_SCANCODE_F6, KEY_F1 + 5),
    Same(SDLK_F7, SDL_SCANCODE_F7, KEY_F1 + 6),
    Same(SDLK_F8, SDL_SCANCODE_F8, KEY_F1 + 7),
    Same(SDLK_F9, SDL_SCANCODE_F9, KEY_F1 + 8),
    Same(SDLK_F10, SDL_SCANCODE_F10, KEY_F1 + 9),
    Same(SDLK_F11, SDL_SCANCODE_F11, KEY_F1 + 10),
    Same(SDLK_F12, SDL_SCANCODE_F12, KEY_F1 + 11),
    Same(SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK),
    Same(SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL),
    // The punctuation keys of the US layout.
    Same(SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KEY_OEM_1),
    Same(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KEY_OEM_PLUS),
    Same(SDLK_COMMA, SDL_SCANCODE_COMMA, KEY_OEM_COMMA),
    Same(SDLK_MINUS, SDL_SCANCODE_MINUS, KEY_OEM_MINUS),
    Same(SDLK_PERIOD, SDL_SCANCODE_PERIOD, KEY_OEM_PERIOD),
    Same(SDLK_SLASH, SDL_SCANCODE_SLASH, KEY_OEM_2),
    Same(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KEY_OEM_3),
    Same(SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KEY_OEM_4),
    Same(SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, KEY_OEM_5),
    Same(SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KEY_OEM_6),
    Same(SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KEY_OEM_7),
};

} // namespace

int WindowsKeyCode(SDL_Keycode key, SDL_Scancode place, bool numLock) {
  for (const KeyMapping &mapping : KEY_TABLE)
    if (mapping.key == key)
      return numLock ? mapping.numLockOn : mapping.numLockOff;
  // A Cyrillic, Greek or other non-Latin layout names its letter keys by their own characters; the
  // key in W's place must still walk up, as it does on Windows. Unknown places give 0.
  if (place != SDL_SCANCODE_UNKNOWN)
    for (const KeyMapping &mapping : KEY_TABLE)
      if (mapping.place == place)
        return numLock ? mapping.numLockOn : mapping.numLockOff;
  return 0;
}
