// The game's pace on simulated displays: 60 game frames a second whatever the refresh rate, jitter,
// slow displays and stalls.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/pacing.h"

namespace {

// One presented picture: when the display gave it, in seconds, and the game frames run for it.
struct Picture {
  double time;
  int frames;
};

// A display refreshing `hertz` times a second for `seconds` of play, each beat moved by up to
// `jitter` seconds either way, with pauses (when, how long) in which it gives no picture at all.
std::vector<Picture> Play(double hertz, double seconds, double jitter,
                          const std::vector<std::pair<double, double>> &pauses = {}) {
  std::mt19937 random(static_cast<unsigned>(hertz * 1000));
  std::uniform_real_distribution<double> shake(-jitter, jitter);
  std::vector<Picture> pictures;
  double owed = PACING_START_OWED;
  double previous = 0.0;
  for (int beat = 0;; ++beat) {
    const double played = beat / hertz + (beat > 0 ? shake(random) : 0.0);
    if (played >= seconds)
      break;
    double time = played;
    for (const auto &pause : pauses)
      if (played >= pause.first)
        time += pause.second;
    pictures.push_back({time, PacingFramesDue(time - previous, &owed)});
    previous = time;
  }
  return pictures;
}

// The game frames shown in each whole second of the run, from the last picture before it to the
// last one in it, against 60 a second over that span (a picture carries its frames whole, so a
// 30 Hz picture just either side of the second would otherwise move two frames across).
struct Second {
  int frames;
  double expected;
};
std::vector<Second> PerSecond(const std::vector<Picture> &pictures, int seconds) {
  std::vector<Second> result;
  size_t last = 0;
  for (int second = 1; second <= seconds; ++second) {
    size_t next = last;
    int frames = 0;
    while (next + 1 < pictures.size() && pictures[next + 1].time < second) {
      ++next;
      frames += pictures[next].frames;
    }
    result.push_back({frames, (pictures[next].time - pictures[last].time) * GAME_FRAMES_PER_SECOND});
    last = next;
  }
  return result;
}

TEST(Pacing, SixtyGameFramesASecondOnEveryDisplay) {
  for (double hertz : {30.0, 50.0, 60.0, 75.0, 120.0, 144.0, 240.0, 1000.0}) {
    // Jitter of a tenth of the display's period, as a busy compositor or browser gives.
    for (double jitter : {0.0, 0.1 / hertz}) {
      const auto pictures = Play(hertz, 10.0, jitter);
      ASSERT_FALSE(pictures.empty());
      EXPECT_EQ(pictures.front().frames, 1) << hertz << " Hz: the first picture has no frame of its own";
      const auto seconds = PerSecond(pictures, 10);
      for (size_t second = 1; second < seconds.size(); ++second) {
        EXPECT_NEAR(seconds[second].frames, seconds[second].expected, 1.0)
            << hertz << " Hz, jitter " << jitter << " s, second " << second;
        EXPECT_NEAR(seconds[second].expected, GAME_FRAMES_PER_SECOND, 3.0) << "a second of pictures";
      }
      for (const auto &picture : pictures)
        EXPECT_LE(picture.frames, PACING_MOST_FRAMES) << hertz << " Hz at " << picture.time << " s";
    }
  }
}

// A 60 Hz display's jitter, up to a quarter of its period, never gives a picture two frames and the
// next none: every picture moves the player by one step.
TEST(Pacing, AJitteredSixtyHertzDisplayShowsOneFrameEachPicture) {
  const auto pictures = Play(60.0, 20.0, 0.25 / 60.0);
  for (const auto &picture : pictures)
    ASSERT_EQ(picture.frames, 1) << "at " << picture.time << " s";
}

// A display slower than the game by more than four to one runs four frames a picture: the game slows
// down rather than jumping ahead, and the frames it could not run are not owed later.
TEST(Pacing, ASlowDisplayGetsAtMostFourFramesAPicture) {
  const auto pictures = Play(10.0, 5.0, 0.0);
  for (size_t i = 1; i < pictures.size(); ++i)
    EXPECT_EQ(pictures[i].frames, PACING_MOST_FRAMES) << "at " << pictures[i].time << " s";
  double owed = PACING_START_OWED;
  PacingFramesDue(0.0, &owed);
  EXPECT_EQ(PacingFramesDue(0.2, &owed), PACING_MOST_FRAMES);
  EXPECT_EQ(PacingFramesDue(1.0 / 60.0, &owed), 1) << "the frames beyond four were carried over";
}

// After a pause the game runs one frame and carries on at its pace from there.
TEST(Pacing, APauseRunsOneFrameAndReplaysNone) {
  for (double pause : {0.26, 1.0, 10.0, 3600.0}) {
    const auto pictures = Play(60.0, 6.0, 0.1 / 60.0, {{3.0, pause}});
    int total = 0;
    bool seen = false;
    for (size_t i = 1; i < pictures.size(); ++i) {
      total += pictures[i].frames;
      if (pictures[i].time - pictures[i - 1].time > PACING_GAP_SECONDS) {
        EXPECT_EQ(pictures[i].frames, 1) << "after a pause of " << pause << " s";
        seen = true;
      }
    }
    EXPECT_TRUE(seen) << "no pause of " << pause << " s in the simulated display";
    // Six seconds of play, whatever the pause: 360 frames (the start's own is not counted).
    EXPECT_NEAR(total, 6 * GAME_FRAMES_PER_SECOND, 2) << "after a pause of " << pause << " s";
  }
}

TEST(Pacing, GapsAndClockReadsAtTheirBounds) {
  const struct {
    double seconds;
    int frames;
  } cases[] = {{0.0, 0},
               {-1.0, 0},
               {std::nan(""), 0},
               {0.5 / 60.0 - 1e-9, 0},
               {0.5 / 60.0 + 1e-9, 1},
               {PACING_GAP_SECONDS, PACING_MOST_FRAMES},
               {PACING_GAP_SECONDS + 1e-9, 1},
               {1e300, 1}};
  for (const auto &c : cases) {
    // Half a frame owed, as after the first picture.
    double owed = PACING_START_OWED - 1.0;
    EXPECT_EQ(PacingFramesDue(c.seconds, &owed), c.frames) << c.seconds << " s";
    EXPECT_GE(owed, 0.0) << c.seconds << " s";
    EXPECT_LT(owed, 1.0) << c.seconds << " s";
  }
  EXPECT_NEAR(PacingSecondsToNext(0.5), 0.5 / 60.0, 1e-12);
  EXPECT_NEAR(PacingSecondsToNext(0.0), 1.0 / 60.0, 1e-12);
  EXPECT_EQ(PacingSecondsToNext(1.0), 0.0);
}

// The shells' sleeps between frames: rounded up to the clock's units, so that the frame is due on
// waking and the loop does not go round again for nothing; never zero, which would be a poll; never
// over a frame.
TEST(Pacing, AWaitEndsWithTheNextFrameDue) {
  const long long MILLISECONDS = 1000;
  const long long TIMER_UNITS = 10000000;
  const struct {
    double seconds;
    long long units;
    long long wait;
  } cases[] = {{0.5 / 60.0, MILLISECONDS, 9},    {1.0 / 60.0, MILLISECONDS, 17},
               {0.5 / 60.0, TIMER_UNITS, 83334}, {1.0 / 60.0, TIMER_UNITS, 166667},
               {1e-9, MILLISECONDS, 1},          {0.0, MILLISECONDS, 1},
               {-1.0, TIMER_UNITS, 1},           {std::nan(""), MILLISECONDS, 1},
               {1.0, MILLISECONDS, 17},          {1e300, TIMER_UNITS, 166667}};
  for (const auto &c : cases)
    EXPECT_EQ(PacingWaitUnits(c.seconds, c.units), c.wait) << c.seconds << " s in units of 1/" << c.units;

  // From wherever the pacing left the owed part, one wait brings the next frame due.
  for (long long units : {MILLISECONDS, TIMER_UNITS}) {
    for (int step = 0; step < 10000; ++step) {
      double owed = step / 10000.0;
      const long long wait = PacingWaitUnits(PacingSecondsToNext(owed), units);
      EXPECT_EQ(PacingFramesDue(static_cast<double>(wait) / static_cast<double>(units), &owed), 1)
          << "owed " << step / 10000.0 << ", a wait of " << wait << " units of 1/" << units;
    }
  }
}

} // namespace
