// One SDL event applied to the game, as the Windows shell's window procedure applies one message.
#pragma once

#include <SDL_events.h>

// True from the moment the window is minimised or hidden until it is shown again.
extern bool windowHidden;
// True once the window has changed size (resized by the window manager, or its screen changed shape)
// until the loop has given the engine the new drawable.
extern bool windowResized;
// True from the moment the window loses the keyboard until it has it again: the pads steer nothing
// and their Back ends nothing meanwhile (SDL drops most of their presses then, but not all, and none
// where SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS is set), and what they hold on the return waits to be let
// go, wherever it was pressed.
extern bool padsAway;

// Keys are recorded by Windows virtual-key code (auto-repeat simply sets the entry again), every
// key is released when the window loses the keyboard, and Escape and closing the window ask to quit.
// Game controllers are opened as SDL reports them added and closed as it reports them removed; one
// that finds every slot taken is opened once a slot frees. Each steers through the movement keys with
// its d-pad and left stick, and its Back button acts as Escape.
void HandleEvent(const SDL_Event &event);

// Closes the pads still open, releasing what they hold: before SDL_Quit.
void CloseGamepads();

// The Linux shell's own state as at start, for tests that feed many games' events in one process: the
// pads closed and their slots free, the key holds and the keys remembered for their key-ups cleared
// (ShellReset), the window shown and
// not resized, the pads not away.
void ResetEvents();
