// The pads' slots for shells whose pads come and go by an identity of their own (SDL's controllers,
// the browser's gamepads): each slot is one source of the key holds; XInput's four user indexes are
// already slots and need none of this.
#pragma once

// A pad's identity is as its shell numbers it (SDL's joystick instance, the Gamepad API's index):
// any value from 0 up to one less than the largest long long names a pad, and others name none.

// The slot the pad holds, or -1 when it holds none.
int PadSlotOf(long long pad);

// The slot the pad holds, else the first free one, which it then holds; -1 when every slot is taken,
// so that it steers nothing until it asks again after one frees. A negative identity gets none.
int PadSlotTake(long long pad);

// Whether a slot is free for a pad that asks now.
bool PadSlotFreeExists();

// The pad is gone: it lets go of everything its slot held, and the slot is free for the next to ask.
void PadSlotRelease(long long pad);

// Every slot free, holding nothing: the start-up state (ShellReset).
void PadSlotsReset();

// ShellResetKeys and PadSlotsReset: the key holds and the slots as at start.
void ShellReset();
