// One SDL event applied to the game, as the Windows shell's window procedure applies one message.
#pragma once

#include <SDL_events.h>

// True from the moment the window is minimised or hidden until it is shown again.
extern bool windowHidden;

// Keys are recorded by Windows virtual-key code (auto-repeat simply sets the entry again), every
// key is released when the window loses the keyboard, and Escape and closing the window ask to quit.
void HandleEvent(const SDL_Event &event);
