// How many game frames the Windows, Linux and browser shells run, whatever the display's refresh rate.
#pragma once

#include <cmath>

// Every frame moves the player by the same step, so this is the speed of play.
constexpr int GAME_FRAMES_PER_SECOND = 60;
// A display slower than the game (50 Hz, a phone throttled to 30) gets the frames it is owed before
// each picture; one much slower, or a stall, slows the game rather than jumping it ahead.
constexpr int PACING_MOST_FRAMES = 4;
// A longer gap is a stall, a hidden tab or a minimised window: the time away is not played.
constexpr double PACING_GAP_SECONDS = 0.25;
// The owed frames a shell starts with: one at once, and the following ones half a frame off the
// display's beats, so that a 60 Hz display's jitter cannot make them come in pairs and gaps.
constexpr double PACING_START_OWED = 1.5;

// The game frames due `seconds` after the previous call; *owed carries the part of a frame not yet
// run from call to call (start it at PACING_START_OWED). A clock read that goes back or is not a
// number counts as no time at all.
inline int PacingFramesDue(double seconds, double *owed) {
  if (!(seconds > 0.0))
    seconds = 0.0;
  if (seconds > PACING_GAP_SECONDS) {
    *owed = PACING_START_OWED - 1.0;
    return 1;
  }
  *owed += seconds * GAME_FRAMES_PER_SECOND;
  const double whole = std::floor(*owed);
  *owed -= whole;
  return whole < PACING_MOST_FRAMES ? static_cast<int>(whole) : PACING_MOST_FRAMES;
}

// The seconds from now until the next game frame is due, given what PacingFramesDue left owed.
inline double PacingSecondsToNext(double owed) {
  return owed < 1.0 ? (1.0 - owed) / GAME_FRAMES_PER_SECOND : 0.0;
}

// A wait of `seconds` (PacingSecondsToNext's) in whole units of which `unitsPerSecond` make a
// second: 1000 for milliseconds, 10000000 for a Windows waitable timer's 100 ns. It ends in the first
// whole unit past the frame's due time, with a billionth of the wait to spare: a loop woken early, or
// on time with the owed part rounded a hair short of a frame, finds no frame due and only waits again.
// So at least one unit, and a wait is never a poll; at most a frame's worth, so that a value no pacing
// gives (not a number, too long) cannot stall the game.
inline long long PacingWaitUnits(double seconds, long long unitsPerSecond) {
  const double frame = 1.0 / GAME_FRAMES_PER_SECOND;
  if (!(seconds > 0.0))
    seconds = 0.0;
  if (seconds > frame)
    seconds = frame;
  return static_cast<long long>(std::floor(seconds * static_cast<double>(unitsPerSecond) * (1.0 + 1e-9))) + 1;
}
