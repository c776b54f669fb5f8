// The helpers every shell shares: the key table's range, releasing every key, the start aspect.
#include <gtest/gtest.h>

#include "platform/shell.h"
#include "world/keys.h"

namespace {

int HeldKeys() {
  int held = 0;
  for (bool key : keys)
    held += key ? 1 : 0;
  return held;
}

TEST(Shell, KeysInsideTheTableAreKeptAndOthersDropped) {
  ShellReleaseAllKeys();
  ShellSetKey(0, true);
  ShellSetKey(KEY_D, true);
  ShellSetKey(255, true);
  EXPECT_TRUE(keys[0]);
  EXPECT_TRUE(keys[KEY_D]);
  EXPECT_TRUE(keys[255]);
  // A code just past the table, a negative code and a 64-bit wParam must not wrap into it.
  ShellSetKey(256, true);
  ShellSetKey(static_cast<unsigned long long>(-1), true);
  ShellSetKey(0x100000000ULL + KEY_A, true);
  EXPECT_EQ(HeldKeys(), 3);

  ShellSetKey(KEY_D, false);
  EXPECT_FALSE(keys[KEY_D]);
  EXPECT_EQ(HeldKeys(), 2);
  ShellReleaseAllKeys();
  EXPECT_EQ(HeldKeys(), 0);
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
