// WorldRand: the game's own random sequence, alone in its file so that a test can put a script in its place.
#include "world/world.h"

// The linear congruential generator of the Windows runtime's rand, in unsigned 32-bit arithmetic, which
// wraps as that runtime's does (a signed product would overflow).
int WorldRand() {
  worldRandState = worldRandState * 214013u + 2531011u;
  return static_cast<int>((worldRandState >> 16) & 0x7fffu);
}
