// The pads' slots of the SDL and browser shells: a pad takes the first free slot, one that finds none
// steers nothing until a pad gone frees one, and a pad gone lets go of what it held.
#include <gtest/gtest.h>

#include <climits>

#include "platform/pad_slots.h"
#include "platform/shell_keys.h"
#include "world/keys.h"

namespace {

class PadSlots : public testing::Test {
protected:
  void SetUp() override { ShellReset(); }
};

TEST_F(PadSlots, EachPadTakesTheFirstFreeSlotOnce) {
  for (int pad = 0; pad < SHELL_PAD_COUNT; ++pad)
    EXPECT_EQ(PadSlotTake(100 + pad), pad);
  EXPECT_EQ(PadSlotTake(103), 3) << "asked again, a pad keeps its slot";
  EXPECT_FALSE(PadSlotFreeExists());
  EXPECT_EQ(PadSlotTake(999), -1) << "a pad beyond the last slot";
  EXPECT_EQ(PadSlotOf(999), -1);
  // A pad gone frees its slot for the one waiting, and lets go of only what it held.
  ShellSteer(SHELL_FIRST_PAD + 3, SHELL_RIGHT);
  ShellSteer(SHELL_FIRST_PAD + 4, SHELL_UP);
  PadSlotRelease(103);
  EXPECT_FALSE(keys[KEY_D]);
  EXPECT_TRUE(keys[KEY_W]);
  EXPECT_EQ(PadSlotOf(103), -1);
  EXPECT_TRUE(PadSlotFreeExists());
  EXPECT_EQ(PadSlotTake(999), 3);
  PadSlotRelease(12345); // never had a slot: lets go of nothing
  EXPECT_TRUE(keys[KEY_W]);
}

TEST_F(PadSlots, IdentitiesThatNameNoPadGetNoSlot) {
  for (long long pad : {-1LL, LLONG_MIN, LLONG_MAX}) {
    EXPECT_EQ(PadSlotTake(pad), -1) << pad;
    EXPECT_EQ(PadSlotOf(pad), -1) << pad;
  }
  EXPECT_EQ(PadSlotTake(0), 0) << "0 names a pad";
  EXPECT_EQ(PadSlotTake(LLONG_MAX - 1), 1);
}

TEST_F(PadSlots, TheShellsResetFreesEverySlot) {
  for (int pad = 0; pad < SHELL_PAD_COUNT; ++pad)
    PadSlotTake(pad);
  ShellSteer(SHELL_FIRST_PAD, SHELL_LEFT);
  ShellReset();
  EXPECT_FALSE(keys[KEY_A]);
  EXPECT_EQ(PadSlotOf(0), -1);
  EXPECT_EQ(PadSlotTake(50), 0);
}

} // namespace
