// SDL keycodes to Windows virtual-key codes, the codes the key table `keys` is indexed by.
#pragma once

#include <SDL_keycode.h>

// The virtual-key code a key press of `key` gives on Windows, or 0 for a key the game does not
// record. Keypad digits and the keypad period give their number codes only while Num Lock is on,
// and otherwise the navigation keys printed beside them.
int WindowsKeyCode(SDL_Keycode key, bool numLock);
