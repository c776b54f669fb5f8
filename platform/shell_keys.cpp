// The key holders' state and the presses, releases and steering of every shell.
#include "platform/shell_keys.h"

#include <cstring>

// Keeps, per key code, a bitmask of the sources holding it, from which ShellHoldKey derives
// keys[], so one source letting go never releases another's hold. ShellReleaseAllKeys records each
// finger's and pad's held directions in directionsWaiting, which ShellSteer masks out until that
// source stops reporting them.
unsigned short keyHolders[SHELL_KEY_COUNT];
unsigned directionsWaiting[SHELL_SOURCE_COUNT];

void ShellResetKeys() {
  std::memset(keys, 0, sizeof keys);
  std::memset(keyHolders, 0, sizeof keyHolders);
  std::memset(directionsWaiting, 0, sizeof directionsWaiting);
}

void ShellHoldKey(int code, int source, bool down) {
  if (code < 0 || code >= SHELL_KEY_COUNT || source < 0 || source >= SHELL_SOURCE_COUNT)
    return;
  const unsigned short bit = static_cast<unsigned short>(1u << source);
  keyHolders[code] = static_cast<unsigned short>(down ? keyHolders[code] | bit : keyHolders[code] & ~bit);
  keys[code] = keyHolders[code] != 0;
}

void ShellReleaseAllKeys() {
  // Starts at SHELL_FINGER: the keyboard's keys need no waiting, since a key held through the
  // release waits for its next press anyway.
  for (int source = SHELL_FINGER; source < SHELL_SOURCE_COUNT; ++source)
    for (int direction = 0; direction < 4; ++direction)
      if (keyHolders[SHELL_DIRECTION_KEYS[direction]] & (1u << source))
        directionsWaiting[source] |= 1u << direction;
  std::memset(keys, 0, sizeof keys);
  std::memset(keyHolders, 0, sizeof keyHolders);
}

void ShellReleaseSource(int source) {
  for (int code = 0; code < SHELL_KEY_COUNT; ++code)
    ShellHoldKey(code, source, false);
  // ShellHoldKey already ignores a bad source; this check guards the array write.
  if (source >= 0 && source < SHELL_SOURCE_COUNT)
    directionsWaiting[source] = 0;
}

void ShellSteer(int source, unsigned directions) {
  if (source < 0 || source >= SHELL_SOURCE_COUNT)
    return;
  // Example: waiting RIGHT|UP, now steering RIGHT leaves RIGHT waiting and unpressed, while UP,
  // let go, steers again when next reported.
  directionsWaiting[source] &= directions;
  for (int direction = 0; direction < 4; ++direction)
    ShellHoldKey(SHELL_DIRECTION_KEYS[direction], source,
                 (directions & ~directionsWaiting[source] & (1u << direction)) != 0);
}

unsigned ShellPadDirections(unsigned dpad, double stickRight, double stickDown) {
  unsigned directions = dpad & (SHELL_RIGHT | SHELL_LEFT | SHELL_UP | SHELL_DOWN);
  if (stickRight > SHELL_STICK_DEAD_ZONE)
    directions |= SHELL_RIGHT;
  if (stickRight < -SHELL_STICK_DEAD_ZONE)
    directions |= SHELL_LEFT;
  if (stickDown > SHELL_STICK_DEAD_ZONE)
    directions |= SHELL_DOWN;
  if (stickDown < -SHELL_STICK_DEAD_ZONE)
    directions |= SHELL_UP;
  return directions;
}
