// The helpers every shell shares: the key table's range, releasing every key, the holds of each
// source of key presses and their reset, the pad's directions, the start aspect.
#include <gtest/gtest.h>

#include <limits>

#include "platform/shell.h"
#include "platform/shell_keys.h"
#include "world/keys.h"

namespace {

int HeldKeys() {
  int held = 0;
  for (bool key : keys)
    held += key ? 1 : 0;
  return held;
}

TEST(Shell, KeysInsideTheTableAreKeptAndOthersDropped) {
  ShellResetKeys();
  ShellHoldKey(0, SHELL_KEYBOARD, true);
  ShellHoldKey(KEY_D, SHELL_KEYBOARD, true);
  ShellHoldKey(255, SHELL_KEYBOARD, true);
  EXPECT_TRUE(keys[0]);
  EXPECT_TRUE(keys[KEY_D]);
  EXPECT_TRUE(keys[255]);
  // Codes just past either end of the table and far beyond it must not land in it. (The Windows
  // shell's 64-bit wParam is checked before it becomes an int: tests/windows/wndproc_test.cpp.)
  ShellHoldKey(256, SHELL_KEYBOARD, true);
  ShellHoldKey(-1, SHELL_KEYBOARD, true);
  ShellHoldKey(std::numeric_limits<int>::max(), SHELL_KEYBOARD, true);
  ShellHoldKey(std::numeric_limits<int>::min(), SHELL_KEYBOARD, true);
  EXPECT_EQ(HeldKeys(), 3);

  ShellHoldKey(KEY_D, SHELL_KEYBOARD, false);
  EXPECT_FALSE(keys[KEY_D]);
  EXPECT_EQ(HeldKeys(), 2);
  ShellReleaseAllKeys();
  EXPECT_EQ(HeldKeys(), 0);
}

TEST(Shell, EachSourceLetsGoOfItsOwnHoldsOnly) {
  ShellResetKeys();
  ShellHoldKey(KEY_D, SHELL_KEYBOARD, true);
  ShellSteer(SHELL_FIRST_PAD, SHELL_RIGHT | SHELL_UP);
  ShellSteer(SHELL_FIRST_PAD + 1, SHELL_UP);
  ShellSteer(SHELL_FIRST_PAD, 0);
  EXPECT_TRUE(keys[KEY_D]) << "the keyboard still holds D";
  EXPECT_TRUE(keys[KEY_W]) << "the second pad still holds up";
  ShellReleaseSource(SHELL_FIRST_PAD + 1);
  EXPECT_FALSE(keys[KEY_W]);
  EXPECT_EQ(HeldKeys(), 1);

  // A source or a code past the table holds nothing.
  ShellHoldKey(KEY_A, SHELL_SOURCE_COUNT, true);
  ShellHoldKey(KEY_A, -1, true);
  ShellHoldKey(SHELL_KEY_COUNT, SHELL_KEYBOARD, true);
  ShellHoldKey(-1, SHELL_KEYBOARD, true);
  EXPECT_EQ(HeldKeys(), 1);

  // Releasing everything forgets who held what: a key the keyboard held before it does not come back
  // when another source lets go of it.
  ShellReleaseAllKeys();
  ShellSteer(SHELL_FINGER, SHELL_RIGHT);
  ShellSteer(SHELL_FINGER, 0);
  EXPECT_EQ(HeldKeys(), 0);

  // A direction held through the release waits until it is let go; the others steer at once.
  ShellSteer(SHELL_FIRST_PAD, SHELL_LEFT);
  ShellReleaseAllKeys();
  ShellSteer(SHELL_FIRST_PAD, SHELL_LEFT | SHELL_DOWN);
  EXPECT_FALSE(keys[KEY_A]);
  EXPECT_TRUE(keys[KEY_S]);
  ShellSteer(SHELL_FIRST_PAD, SHELL_DOWN);
  ShellSteer(SHELL_FIRST_PAD, SHELL_LEFT | SHELL_DOWN);
  EXPECT_TRUE(keys[KEY_A]);
  ShellReleaseSource(SHELL_FIRST_PAD);
  EXPECT_EQ(HeldKeys(), 0);
}

// A test, like a game starting, finds no holder left from before: neither a key held by several
// sources at once nor a direction waiting since the last focus loss.
TEST(Shell, ResetForgetsEveryHolderAndEveryWaitingDirection) {
  ShellResetKeys();
  ShellSteer(SHELL_FIRST_PAD, SHELL_LEFT);
  ShellSteer(SHELL_FINGER, SHELL_UP);
  ShellReleaseAllKeys(); // the pad's left and the finger's up now wait
  ShellHoldKey(KEY_D, SHELL_KEYBOARD, true);
  ShellSteer(SHELL_FIRST_PAD + 1, SHELL_RIGHT | SHELL_DOWN);
  ShellHoldKey(KEY_SPACE, SHELL_FIRST_PAD + 7, true);
  ASSERT_EQ(HeldKeys(), 3);

  ShellResetKeys();
  EXPECT_EQ(HeldKeys(), 0);
  int holders = 0;
  for (unsigned short holder : keyHolders)
    holders += holder != 0 ? 1 : 0;
  EXPECT_EQ(holders, 0);

  // Held again, each steers at once, and one source's key-up lets go of it alone: the second pad's
  // hold of D went with the reset.
  ShellSteer(SHELL_FIRST_PAD, SHELL_LEFT);
  ShellSteer(SHELL_FINGER, SHELL_UP);
  EXPECT_TRUE(keys[KEY_A]);
  EXPECT_TRUE(keys[KEY_W]);
  ShellHoldKey(KEY_D, SHELL_KEYBOARD, true);
  ShellHoldKey(KEY_D, SHELL_KEYBOARD, false);
  EXPECT_FALSE(keys[KEY_D]);
  EXPECT_EQ(HeldKeys(), 2);
  ShellResetKeys();
}

TEST(Shell, APadSteersWithItsDpadAndItsStickPastHalfItsTravel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    unsigned dpad;
    double right, down;
    unsigned directions;
  } cases[] = {{0, 0, 0, 0},
               {SHELL_LEFT | SHELL_DOWN, 0, 0, SHELL_LEFT | SHELL_DOWN},
               {16, 0, 0, 0}, // no direction bit
               {0, 0.5, -0.5, 0},
               {0, 0.51, 0, SHELL_RIGHT},
               {0, -0.51, 0, SHELL_LEFT},
               {0, 0, 0.51, SHELL_DOWN},
               {0, 0, -1, SHELL_UP},
               {0, 1, 1, SHELL_RIGHT | SHELL_DOWN},
               {SHELL_LEFT, 1, 0, SHELL_LEFT | SHELL_RIGHT},
               {SHELL_UP, nan, nan, SHELL_UP}};
  for (const auto &c : cases)
    EXPECT_EQ(ShellPadDirections(c.dpad, c.right, c.down), c.directions)
        << "d-pad " << c.dpad << ", stick " << c.right << ", " << c.down;
}

TEST(Shell, AspectIsWidthOverHeightAndAZeroHeightIsSquare) {
  const struct {
    int width, height;
    float aspect;
  } cases[] = {{1920, 1080, 1920.0f / 1080.0f},
               {1080, 1920, 1080.0f / 1920.0f},
               {256, 256, 1.0f},
               {1, 1, 1.0f},
               {640, 0, 1.0f},
               {640, -1, 1.0f}};
  for (const auto &c : cases)
    EXPECT_EQ(ShellAspect(c.width, c.height), c.aspect) << c.width << "x" << c.height;
}

} // namespace
