// Who holds which key: the sources of key presses every shell has (the keyboard, a finger, the
// gamepads), the one way they press the key table, and the reset of what they hold.
#pragma once

#include "world/keys.h"
#include "world/world.h"

constexpr int SHELL_KEY_COUNT = static_cast<int>(sizeof keys / sizeof keys[0]);

// Who holds each key: one bit a source, the keyboard, a finger on the picture, or one of the
// gamepads. A key is down while any source holds it, so that letting go on one never releases what
// another still holds. Each pad is a source of its own, in one of SHELL_PAD_COUNT slots; a pad that
// finds every slot taken steers once a slot frees (a pad unplugged).
constexpr int SHELL_KEYBOARD = 0;
constexpr int SHELL_FINGER = 1;
constexpr int SHELL_FIRST_PAD = 2;
constexpr int SHELL_PAD_COUNT = 8;
constexpr int SHELL_SOURCE_COUNT = SHELL_FIRST_PAD + SHELL_PAD_COUNT;
extern unsigned short keyHolders[SHELL_KEY_COUNT];

// The directions a finger or a pad steers in, as bits; the page's script uses the same values. Each
// presses the movement key of the keyboard's W A S D, so every rule treats them alike; a diagonal
// holds two, and right and left together hold both, as two keys held on the keyboard would.
constexpr unsigned SHELL_RIGHT = 1;
constexpr unsigned SHELL_LEFT = 2;
constexpr unsigned SHELL_UP = 4;
constexpr unsigned SHELL_DOWN = 8;
constexpr int SHELL_DIRECTION_KEYS[] = {KEY_D, KEY_A, KEY_W, KEY_S}; // in the order of the bits

// The directions each source held when every key was released, which it must let go of before they
// steer again: a pad or a finger is read as a state, not as presses, and a direction held through the
// focus loss would otherwise walk on at once, where a key held through it waits for its next press.
extern unsigned directionsWaiting[SHELL_SOURCE_COUNT];

// Puts the holders, the directions waiting and the key table they set back to their start-up
// state, as ResetWorld does for the world: for tests that press keys in many games in one process.
void ShellResetKeys();

// Sets or clears one source's hold of a key; keys[code] is then whether anyone holds it. A code
// outside the table or a source past the last changes nothing.
void ShellHoldKey(int code, int source, bool down);

// Lets go of every key (the window lost the keyboard); what a finger or a pad holds then waits.
void ShellReleaseAllKeys();

// Lets go of everything one source holds (a pad unplugged), and of nothing the others hold.
void ShellReleaseSource(int source);

// One source now holds exactly the movement keys of these directions, less those it still holds
// from before the last release of every key.
void ShellSteer(int source, unsigned directions);

// A gamepad's directions: its d-pad's (as direction bits), and its left stick's wherever the stick is
// further than half of its travel from the centre along an axis (right and down positive, 1 the full
// travel). Half the travel leaves a worn stick resting off centre, or a thumb resting on it, still.
constexpr double SHELL_STICK_DEAD_ZONE = 0.5;
unsigned ShellPadDirections(unsigned dpad, double stickRight, double stickDown);
