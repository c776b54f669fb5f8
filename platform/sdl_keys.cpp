// The one table from SDL keycodes to Windows virtual-key codes.
#include "platform/sdl_keys.h"

namespace {

constexpr int VK_CLEAR = 0x0C;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_DECIMAL = 0x6E;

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
    Same(SDLK_BACKSPACE, 0x08),
    Same(SDLK_TAB, 0x09),
    Same(SDLK_RETURN, 0x0D),
    Same(SDLK_KP_ENTER, 0x0D),
    // Windows reports either Shift or Ctrl key by the one shared code.
    Same(SDLK_LSHIFT, 0x10),
    Same(SDLK_RSHIFT, 0x10),
    Same(SDLK_LCTRL, 0x11),
    Same(SDLK_RCTRL, 0x11),
    Same(SDLK_PAUSE, 0x13),
    Same(SDLK_CAPSLOCK, 0x14),
    Same(SDLK_ESCAPE, 0x1B),
    Same(SDLK_SPACE, 0x20),
    Same(SDLK_PAGEUP, VK_PRIOR),
    Same(SDLK_PAGEDOWN, VK_NEXT),
    Same(SDLK_END, VK_END),
    Same(SDLK_HOME, VK_HOME),
    Same(SDLK_LEFT, VK_LEFT),
    Same(SDLK_UP, VK_UP),
    Same(SDLK_RIGHT, VK_RIGHT),
    Same(SDLK_DOWN, VK_DOWN),
    Same(SDLK_PRINTSCREEN, 0x2C),
    Same(SDLK_INSERT, VK_INSERT),
    Same(SDLK_DELETE, VK_DELETE),
    // The keypad digits and period: their own codes with Num Lock on, otherwise the navigation key
    // printed beside them.
    {SDLK_KP_0, VK_NUMPAD0 + 0, VK_INSERT},
    {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},
    {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},
    {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},
    {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},
    {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    Same(SDLK_KP_MULTIPLY, 0x6A),
    Same(SDLK_KP_PLUS, 0x6B),
    Same(SDLK_KP_MINUS, 0x6D),
    Same(SDLK_KP_DIVIDE, 0x6F),
    Same(SDLK_F1, 0x70),
    Same(SDLK_F2, 0x71),
    Same(SDLK_F3, 0x72),
    Same(SDLK_F4, 0x73),
    Same(SDLK_F5, 0x74),
    Same(SDLK_F6, 0x75),
    Same(SDLK_F7, 0x76),
    Same(SDLK_F8, 0x77),
    Same(SDLK_F9, 0x78),
    Same(SDLK_F10, 0x79),
    Same(SDLK_F11, 0x7A),
    Same(SDLK_F12, 0x7B),
    Same(SDLK_NUMLOCKCLEAR, 0x90),
    Same(SDLK_SCROLLLOCK, 0x91),
    // The punctuation keys of the US layout (the VK_OEM codes).
    Same(SDLK_SEMICOLON, 0xBA),
    Same(SDLK_EQUALS, 0xBB),
    Same(SDLK_COMMA, 0xBC),
    Same(SDLK_MINUS, 0xBD),
    Same(SDLK_PERIOD, 0xBE),
    Same(SDLK_SLASH, 0xBF),
    Same(SDLK_BACKQUOTE, 0xC0),
    Same(SDLK_LEFTBRACKET, 0xDB),
    Same(SDLK_BACKSLASH, 0xDC),
    Same(SDLK_RIGHTBRACKET, 0xDD),
    Same(SDLK_QUOTE, 0xDE),
};

} // namespace

int WindowsKeyCode(SDL_Keycode key, bool numLock) {
  for (const KeyMapping &mapping : KEY_TABLE)
    if (mapping.key == key)
      return numLock ? mapping.numLockOn : mapping.numLockOff;
  return 0;
}
