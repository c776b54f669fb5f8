// SDL keycodes to Windows virtual-key codes, the codes the key table `keys` is indexed by.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

// The virtual-key code a key press of `key` gives on Windows, or 0 for a key the game does not
// record. A keycode the table knows (Latin letters, digits, the named keys) gives its own code, so
// the key printed W is W on any Latin layout; any other keycode (a Cyrillic or Greek letter, an
// accented one) gives the code of the key's `place` on a US keyboard. Keypad digits and the keypad
// period give their number codes only while Num Lock is on, and otherwise the navigation keys
// printed beside them.
int WindowsKeyCode(SDL_Keycode key, SDL_Scancode place, bool numLock);
