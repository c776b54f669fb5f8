// Which pad steers as which source of the key holds.
#include "platform/pad_slots.h"

#include <climits>

#include "platform/shell_keys.h"

namespace {

// One more than the pad each slot holds, so that the zeroed start-up state is every slot free.
long long padInSlot[SHELL_PAD_COUNT];

int SlotHolding(long long stored) {
  for (int slot = 0; slot < SHELL_PAD_COUNT; ++slot)
    if (padInSlot[slot] == stored)
      return slot;
  return -1;
}

bool Names(long long pad) { return pad >= 0 && pad < LLONG_MAX; }

} // namespace

int PadSlotOf(long long pad) { return Names(pad) ? SlotHolding(pad + 1) : -1; }

bool PadSlotFreeExists() { return SlotHolding(0) >= 0; }

int PadSlotTake(long long pad) {
  if (!Names(pad))
    return -1;
  int slot = PadSlotOf(pad);
  if (slot < 0) {
    slot = SlotHolding(0);
    if (slot >= 0)
      padInSlot[slot] = pad + 1;
  }
  return slot;
}

void PadSlotRelease(long long pad) {
  const int slot = PadSlotOf(pad);
  if (slot < 0)
    return;
  padInSlot[slot] = 0;
  ShellReleaseSource(SHELL_FIRST_PAD + slot);
}

void PadSlotsReset() {
  for (long long &stored : padInSlot)
    stored = 0;
}

void ShellReset() {
  ShellResetKeys();
  PadSlotsReset();
}
