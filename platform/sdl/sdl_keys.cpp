// The one table from SDL keycodes to Windows virtual-key codes.
#include "platform/sdl/sdl_keys.h"

#include "world/keys.h"

namespace {

struct KeyMapping {
  SDL_Keycode key;
  int numLockOn;
  int numLockOff;
};

// A key whose code does not depend on Num Lock.
constexpr KeyMapping Same(SDL_Keycode key, int code) { return {key, code, code}; }

constexpr KeyMapping KEY_TABLE[] = {
    // SDL names letters by their lower-case character, Windows by the upper-case one.
    Same(SDLK_a, 'A'),
    Same(SDLK_b, 'B'),
    Same(SDLK_c, 'C'),
    Same(SDLK_d, 'D'),
    Same(SDLK_e, 'E'),
    Same(SDLK_f, 'F'),
    Same(SDLK_g, 'G'),
    Same(SDLK_h, 'H'),
    Same(SDLK_i, 'I'),
    Same(SDLK_j, 'J'),
    Same(SDLK_k, 'K'),
    Same(SDLK_l, 'L'),
    Same(SDLK_m, 'M'),
    Same(SDLK_n, 'N'),
    Same(SDLK_o, 'O'),
    Same(SDLK_p, 'P'),
    Same(SDLK_q, 'Q'),
    Same(SDLK_r, 'R'),
    Same(SDLK_s, 'S'),
    Same(SDLK_t, 'T'),
    Same(SDLK_u, 'U'),
    Same(SDLK_v, 'V'),
    Same(SDLK_w, 'W'),
    Same(SDLK_x, 'X'),
    Same(SDLK_y, 'Y'),
    Same(SDLK_z, 'Z'),
    Same(SDLK_0, '0'),
    Same(SDLK_1, '1'),
    Same(SDLK_2, '2'),
    Same(SDLK_3, '3'),
    Same(SDLK_4, '4'),
    Same(SDLK_5, '5'),
    Same(SDLK_6, '6'),
    Same(SDLK_7, '7'),
    Same(SDLK_8, '8'),
    Same(SDLK_9, '9'),
    Same(SDLK_BACKSPACE, KEY_BACK),
    Same(SDLK_TAB, KEY_TAB),
    Same(SDLK_RETURN, KEY_RETURN),
    Same(SDLK_KP_ENTER, KEY_RETURN),
    // Windows reports either Shift or Ctrl key by the one shared code.
    Same(SDLK_LSHIFT, KEY_SHIFT),
    Same(SDLK_RSHIFT, KEY_SHIFT),
    Same(SDLK_LCTRL, KEY_CONTROL),
    Same(SDLK_RCTRL, KEY_CONTROL),
    Same(SDLK_PAUSE, KEY_PAUSE),
    Same(SDLK_CAPSLOCK, KEY_CAPITAL),
    Same(SDLK_ESCAPE, KEY_ESCAPE),
    Same(SDLK_SPACE, KEY_SPACE),
    Same(SDLK_PAGEUP, KEY_PRIOR),
    Same(SDLK_PAGEDOWN, KEY_NEXT),
    Same(SDLK_END, KEY_END),
    Same(SDLK_HOME, KEY_HOME),
    Same(SDLK_LEFT, KEY_LEFT),
    Same(SDLK_UP, KEY_UP),
    Same(SDLK_RIGHT, KEY_RIGHT),
    Same(SDLK_DOWN, KEY_DOWN),
    Same(SDLK_PRINTSCREEN, KEY_SNAPSHOT),
    Same(SDLK_INSERT, KEY_INSERT),
    Same(SDLK_DELETE, KEY_DELETE),
    // The keypad digits and period: their own codes with Num Lock on, otherwise the navigation key
    // printed beside them.
    {SDLK_KP_0, KEY_NUMPAD0 + 0, KEY_INSERT},
    {SDLK_KP_1, KEY_NUMPAD0 + 1, KEY_END},
    {SDLK_KP_2, KEY_NUMPAD0 + 2, KEY_DOWN},
    {SDLK_KP_3, KEY_NUMPAD0 + 3, KEY_NEXT},
    {SDLK_KP_4, KEY_NUMPAD0 + 4, KEY_LEFT},
    {SDLK_KP_5, KEY_NUMPAD0 + 5, KEY_CLEAR},
    {SDLK_KP_6, KEY_NUMPAD0 + 6, KEY_RIGHT},
    {SDLK_KP_7, KEY_NUMPAD0 + 7, KEY_HOME},
    {SDLK_KP_8, KEY_NUMPAD0 + 8, KEY_UP},
    {SDLK_KP_9, KEY_NUMPAD0 + 9, KEY_PRIOR},
    {SDLK_KP_PERIOD, KEY_DECIMAL, KEY_DELETE},
    Same(SDLK_KP_MULTIPLY, KEY_MULTIPLY),
    Same(SDLK_KP_PLUS, KEY_ADD),
    Same(SDLK_KP_MINUS, KEY_SUBTRACT),
    Same(SDLK_KP_DIVIDE, KEY_DIVIDE),
    Same(SDLK_F1, KEY_F1 + 0),
    Same(SDLK_F2, KEY_F1 + 1),
    Same(SDLK_F3, KEY_F1 + 2),
    Same(SDLK_F4, KEY_F1 + 3),
    Same(SDLK_F5, KEY_F1 + 4),
    Same(SDLK_F6, KEY_F1 + 5),
    Same(SDLK_F7, KEY_F1 + 6),
    Same(SDLK_F8, KEY_F1 + 7),
    Same(SDLK_F9, KEY_F1 + 8),
    Same(SDLK_F10, KEY_F1 + 9),
    Same(SDLK_F11, KEY_F1 + 10),
    Same(SDLK_F12, KEY_F1 + 11),
    Same(SDLK_NUMLOCKCLEAR, KEY_NUMLOCK),
    Same(SDLK_SCROLLLOCK, KEY_SCROLL),
    // The punctuation keys of the US layout.
    Same(SDLK_SEMICOLON, KEY_OEM_1),
    Same(SDLK_EQUALS, KEY_OEM_PLUS),
    Same(SDLK_COMMA, KEY_OEM_COMMA),
    Same(SDLK_MINUS, KEY_OEM_MINUS),
    Same(SDLK_PERIOD, KEY_OEM_PERIOD),
    Same(SDLK_SLASH, KEY_OEM_2),
    Same(SDLK_BACKQUOTE, KEY_OEM_3),
    Same(SDLK_LEFTBRACKET, KEY_OEM_4),
    Same(SDLK_BACKSLASH, KEY_OEM_5),
    Same(SDLK_RIGHTBRACKET, KEY_OEM_6),
    Same(SDLK_QUOTE, KEY_OEM_7),
};

} // namespace

int WindowsKeyCode(SDL_Keycode key, bool numLock) {
  for (const KeyMapping &mapping : KEY_TABLE)
    if (mapping.key == key)
      return numLock ? mapping.numLockOn : mapping.numLockOff;
  return 0;
}
