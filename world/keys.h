// Windows virtual-key codes: the indexes of the key table that the rules read and every shell fills.
#pragma once

// Letters and digits are their upper-case ASCII characters ('A' is 0x41, '0' is 0x30).
constexpr int KEY_A = 0x41;
constexpr int KEY_D = 0x44;
constexpr int KEY_S = 0x53;
constexpr int KEY_W = 0x57;

constexpr int KEY_BACK = 0x08;
constexpr int KEY_TAB = 0x09;
constexpr int KEY_CLEAR = 0x0C;
constexpr int KEY_RETURN = 0x0D;
constexpr int KEY_SHIFT = 0x10;
constexpr int KEY_CONTROL = 0x11;
constexpr int KEY_MENU = 0x12; // Alt
constexpr int KEY_PAUSE = 0x13;
constexpr int KEY_CAPITAL = 0x14; // Caps Lock
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_PRIOR = 0x21;
constexpr int KEY_NEXT = 0x22;
constexpr int KEY_END = 0x23;
constexpr int KEY_HOME = 0x24;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_UP = 0x26;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_DOWN = 0x28;
constexpr int KEY_SNAPSHOT = 0x2C; // Print Screen
constexpr int KEY_INSERT = 0x2D;
constexpr int KEY_DELETE = 0x2E;

// The keypad with Num Lock on; with it off the same keys give the arrow and editing codes above.
constexpr int KEY_NUMPAD0 = 0x60;
constexpr int KEY_NUMPAD2 = 0x62;
constexpr int KEY_NUMPAD4 = 0x64;
constexpr int KEY_NUMPAD6 = 0x66;
constexpr int KEY_NUMPAD8 = 0x68;
constexpr int KEY_MULTIPLY = 0x6A;
constexpr int KEY_ADD = 0x6B;
constexpr int KEY_SUBTRACT = 0x6D;
constexpr int KEY_DECIMAL = 0x6E;
constexpr int KEY_DIVIDE = 0x6F;

constexpr int KEY_F1 = 0x70;
constexpr int KEY_NUMLOCK = 0x90;
constexpr int KEY_SCROLL = 0x91;

// The punctuation keys of the US layout.
constexpr int KEY_OEM_1 = 0xBA;    // ;
constexpr int KEY_OEM_PLUS = 0xBB; // =
constexpr int KEY_OEM_COMMA = 0xBC;
constexpr int KEY_OEM_MINUS = 0xBD;
constexpr int KEY_OEM_PERIOD = 0xBE;
constexpr int KEY_OEM_2 = 0xBF; // /
constexpr int KEY_OEM_3 = 0xC0; // `
constexpr int KEY_OEM_4 = 0xDB; // [
constexpr int KEY_OEM_5 = 0xDC; // backslash
constexpr int KEY_OEM_6 = 0xDD; // ]
constexpr int KEY_OEM_7 = 0xDE; // '
