// The shells' frame pass on a fake clock and fake displays: the game frames at 60 a second, a picture
// at every refresh of a display whose swap waits, by the clock on one whose swap does not, and the
// rules of the pace (the cap, the gap, a lost game, a hidden window).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/frame_pass.h"

namespace {

// A display: its refresh rate, whether its swap waits for the next refresh, and the rate the system
// reports for it (0: none).
struct Display {
  double hertz;
  bool waits;
  double reported;
};

// One presented picture: when it reached the screen, its share, and the camera it was drawn with, in
// steps of the walk (the rules move the camera one step a game frame while the key is held).
struct Shown {
  double time;
  double share;
  double camera;
};

struct Played {
  std::vector<Shown> pictures;
  std::vector<double> frameTimes;
  int passes = 0;
};

// The loop of a shell at its simplest: frames due, the rules, then a picture drawn in `drawing`
// seconds (glFinish), then the swap; or a wait in whole milliseconds, as SDL's. `display` may change
// with the time, `held` says whether the key is down at a time.
Played Play(
    double seconds, const std::function<Display(double)> &display,
    const std::function<bool(double)> &held = [](double) { return true; }, double drawing = 0.001) {
  Played run;
  FramePass pass;
  FramePassStart(&pass, 0.0, display(0.0).reported, false);
  double now = 0.0;
  double previous = 0.0;
  double current = 0.0;
  while (now < seconds) {
    ++run.passes;
    const int due = FramePassFramesDue(&pass, now, false);
    for (int frame = 0; frame < due; ++frame) {
      previous = current;
      if (held(now))
        current += 1.0;
      run.frameTimes.push_back(now);
    }
    const FramePicture picture = FramePassPicture(&pass, now, due, current != previous, false, false);
    if (!picture.present) {
      EXPECT_GT(picture.wait, 0.0) << "a pass without a picture waits, at " << now << " s";
      now += static_cast<double>(PacingWaitUnits(picture.wait, 1000)) / 1000.0;
      continue;
    }
    EXPECT_GE(picture.share, 0.0);
    EXPECT_LE(picture.share, 1.0);
    const double drawn = current - (1.0 - picture.share) * (current - previous);
    now += drawing;
    const double swapStart = now;
    const Display screen = display(now);
    if (screen.waits)
      now = (std::floor(now * screen.hertz + 1e-9) + 1.0) / screen.hertz;
    else
      now += 0.0001;
    FramePassPresented(&pass, now - swapStart, now);
    run.pictures.push_back({now, picture.share, drawn});
  }
  return run;
}

int CountIn(const std::vector<double> &times, double from, double to) {
  int count = 0;
  for (double time : times)
    count += time >= from && time < to ? 1 : 0;
  return count;
}

std::vector<Shown> PicturesIn(const Played &run, double from, double to) {
  std::vector<Shown> in;
  for (const Shown &picture : run.pictures)
    if (picture.time >= from && picture.time < to)
      in.push_back(picture);
  return in;
}

// The steps of the camera between pictures: their coefficient of variation, and whether any went back.
struct Steps {
  double variation;
  double least;
  int unmoved;
};
Steps StepsOf(const std::vector<Shown> &pictures) {
  std::vector<double> steps;
  for (size_t i = 1; i < pictures.size(); ++i)
    steps.push_back(pictures[i].camera - pictures[i - 1].camera);
  double sum = 0.0;
  double least = 1e9;
  int unmoved = 0;
  for (double step : steps) {
    sum += step;
    least = std::min(least, step);
    unmoved += step == 0.0 ? 1 : 0;
  }
  const double mean = sum / static_cast<double>(steps.size());
  double squares = 0.0;
  for (double step : steps)
    squares += (step - mean) * (step - mean);
  return {std::sqrt(squares / static_cast<double>(steps.size())) / mean, least, unmoved};
}

// Displays whose swap waits: a new, evenly advanced picture at every refresh while the key is held,
// the rules at 60 frames a second, from the first second on (the swaps are judged in the first).
TEST(FramePass, APictureAtEveryRefreshOfADisplayThatWaits) {
  for (double hertz : {60.0, 75.0, 90.0, 120.0, 144.0, 165.0, 240.0}) {
    for (double reported : {hertz, 0.0}) {
      const Played run = Play(10.0, [&](double) { return Display{hertz, true, reported}; });
      EXPECT_NEAR(CountIn(run.frameTimes, 1.0, 10.0), 9 * GAME_FRAMES_PER_SECOND, 2) << hertz << " Hz";
      const auto pictures = PicturesIn(run, 1.0, 10.0);
      EXPECT_NEAR(static_cast<double>(pictures.size()), 9.0 * hertz, 2.0) << hertz << " Hz: one a refresh";
      const Steps steps = StepsOf(pictures);
      EXPECT_EQ(steps.unmoved, 0) << hertz << " Hz: a picture shown twice";
      EXPECT_GT(steps.least, 0.0) << hertz << " Hz: the camera went back or stood";
      EXPECT_LT(steps.variation, 0.1) << hertz << " Hz, reported " << reported;
      EXPECT_NEAR(steps.least, GAME_FRAMES_PER_SECOND / hertz, 0.05) << hertz << " Hz: the step per refresh";
    }
  }
}

// Within a game frame the share rises by even steps (less the sliver a frame's first picture gets),
// and falls back only as the next frame runs.
TEST(FramePass, TheShareRisesWithinAFrame) {
  const Played run = Play(3.0, [](double) { return Display{144.0, true, 144.0}; });
  const auto pictures = PicturesIn(run, 1.0, 3.0);
  int falls = 0;
  for (size_t i = 1; i < pictures.size(); ++i) {
    const double rise = pictures[i].share - pictures[i - 1].share;
    if (rise < 0.0)
      ++falls;
    else
      EXPECT_NEAR(rise, 60.0 / 144.0, FRAME_PASS_LEAST_SHARE + 1e-9) << "at " << pictures[i].time << " s";
  }
  EXPECT_NEAR(falls, 2 * GAME_FRAMES_PER_SECOND, 2) << "one fall a game frame";
}

// A swap that returns at once: pictures by the clock at the reported rate, waiting between them and
// never spinning; at a rate of 60 or none reported, one picture a batch of frames at a share of 1,
// the loop of a display that does not care.
TEST(FramePass, ADisplayThatDoesNotWaitGetsPicturesByTheClock) {
  const struct {
    double reported;
    double pictures;
  } cases[] = {{144.0, 144.0}, {240.0, 240.0}, {75.0, 75.0}, {60.0, 60.0}, {0.0, 60.0}};
  for (const auto &c : cases) {
    const Played run = Play(21.0, [&](double) { return Display{c.reported, false, c.reported}; });
    EXPECT_NEAR(CountIn(run.frameTimes, 1.0, 21.0), 20 * GAME_FRAMES_PER_SECOND, 2) << c.reported << " Hz";
    const auto pictures = PicturesIn(run, 1.0, 21.0);
    // Two tries of every pass on the way (at 10 and 20 s), 15 quick pictures each.
    EXPECT_NEAR(static_cast<double>(pictures.size()), 20.0 * c.pictures, 2.0 * FRAME_PASS_SWAPS_JUDGED + 20.0)
        << c.reported << " Hz";
    EXPECT_LT(run.passes, 3 * static_cast<int>(pictures.size()) + 3 * 20 * GAME_FRAMES_PER_SECOND)
        << c.reported << " Hz: the loop spins";
    const auto even = PicturesIn(run, 1.0, 9.9);
    EXPECT_LT(StepsOf(even).variation, 0.2) << c.reported << " Hz";
    EXPECT_GT(StepsOf(even).least, 0.0) << c.reported << " Hz";
    if (c.reported <= FRAME_PASS_PLAIN_HERTZ) {
      for (const Shown &picture : even)
        ASSERT_EQ(picture.share, 1.0) << "at " << picture.time << " s";
    }
  }
}

// Vsync turned off in the driver at 12 s and on again at 30: the pictures go on at once, by the clock
// at the reported rate or with the frames, with no gap, and every refresh has its own again after the
// next try.
TEST(FramePass, ASwapThatStopsWaitingFallsBackAndComesBack) {
  for (double reported : {144.0, 0.0}) {
    const auto display = [&](double time) { return Display{144.0, time < 12.0 || time >= 30.0, reported}; };
    const Played run = Play(45.0, display);
    const double rate = reported > FRAME_PASS_PLAIN_HERTZ ? reported : GAME_FRAMES_PER_SECOND;
    // Up to the display's return: a swap that waits again meets the clock's beat at any phase.
    const auto before = PicturesIn(run, 0.0, 29.0);
    double longest = 0.0;
    for (size_t i = 1; i < before.size(); ++i)
      longest = std::max(longest, before[i].time - before[i - 1].time);
    EXPECT_LT(longest, 1.5 / rate) << "the picture stood still, reported " << reported;
    EXPECT_NEAR(static_cast<double>(PicturesIn(run, 12.5, 29.0).size()), 16.5 * rate,
                2.0 * FRAME_PASS_SWAPS_JUDGED + 15.0)
        << "reported " << reported;
    EXPECT_NEAR(static_cast<double>(PicturesIn(run, 41.0, 45.0).size()), 4 * 144.0, 2.0)
        << "reported " << reported;
    EXPECT_NEAR(CountIn(run.frameTimes, 1.0, 45.0), 44 * GAME_FRAMES_PER_SECOND, 2)
        << "reported " << reported;
  }
}

// A display that waits, on a machine so busy that each picture takes most of a refresh to draw (a
// swap's share of its pass about 0.4): judged waiting while the machine was quiet, it stays so, and
// every refresh keeps its own picture. (A swap that returns at once, a share of 0.1, falls back:
// ASwapThatStopsWaitingFallsBackAndComesBack.)
TEST(FramePass, ABusyMachineKeepsPresentingEveryRefresh) {
  const double hertz = 144.0;
  const double busy = 0.6 / hertz;
  FramePass pass;
  FramePassStart(&pass, 0.0, 0.0, false);
  double now = 0.0;
  int pictures = 0;
  for (int beat = 0; beat < 5 * 144; ++beat) {
    const int due = FramePassFramesDue(&pass, now, false);
    const FramePicture picture = FramePassPicture(&pass, now, due, true, false, false);
    if (!picture.present) {
      now += picture.wait;
      continue;
    }
    ++pictures;
    // Drawn quickly for the first second, then slowly; the swap waits for the refresh either way.
    now += now < 1.0 ? 0.001 : busy;
    const double swapStart = now;
    now = (std::floor(now * hertz + 1e-9) + 1.0) / hertz;
    FramePassPresented(&pass, now - swapStart, now);
  }
  EXPECT_EQ(FramePassPresenting(pass), PRESENT_EVERY_PASS) << "a busy machine's swaps judged not waiting";
  EXPECT_GT(pictures, 5 * 144 - 10);
}

// By the clock, the next picture is never more than a refresh away, even after the clock went back.
TEST(FramePass, TheClockNeverRunsAheadOfNow) {
  FramePass pass;
  FramePassStart(&pass, 0.0, 144.0, false);
  pass.trying = false;
  pass.nextTry = 1e9;
  EXPECT_TRUE(FramePassPicture(&pass, 5.0, 0, true, false, false).present);
  EXPECT_TRUE(FramePassPicture(&pass, 4.0 + 1.0 / 144.0, 0, true, false, false).present);
  EXPECT_FALSE(FramePassPicture(&pass, 4.0 + 1.5 / 144.0, 0, true, false, false).present);
}

// Standing still, a fast display gets no more pictures than game frames: drawing costs only while
// there is motion to show.
TEST(FramePass, StandingStillPresentsOnlyWithTheFrames) {
  for (bool waits : {true, false}) {
    const Played run = Play(
        10.0,
        [&](double) {
          return Display{240.0, waits, 240.0};
        },
        [](double time) { return time < 2.0; });
    EXPECT_NEAR(static_cast<double>(PicturesIn(run, 3.0, 10.0).size()), 7 * GAME_FRAMES_PER_SECOND, 2.0)
        << (waits ? "waits" : "does not wait");
    EXPECT_GT(PicturesIn(run, 1.0, 2.0).size(), 200u) << "a positive control: walking gets every refresh";
  }
}

// A key held from any moment before a game frame moves the first picture presented after it.
TEST(FramePass, TheFirstPictureAfterAKeyFrameHasMoved) {
  for (double hertz : {60.0, 120.0, 144.0, 240.0}) {
    for (bool waits : {true, false}) {
      for (int phase = 0; phase < 20; ++phase) {
        const double press = 1.0 + phase / 20.0 / GAME_FRAMES_PER_SECOND;
        const Played run = Play(
            1.2,
            [&](double) {
              return Display{hertz, waits, hertz};
            },
            [&](double time) { return time >= press; });
        double keyFrame = -1.0;
        for (double time : run.frameTimes)
          if (time >= press) {
            keyFrame = time;
            break;
          }
        ASSERT_GE(keyFrame, 0.0);
        for (const Shown &picture : run.pictures)
          if (picture.time > keyFrame) {
            // A hundredth of a step at the least: a sliver of rounding is no move.
            EXPECT_GT(picture.camera, 0.01) << hertz << " Hz, key at " << press << " s";
            break;
          }
      }
    }
  }
}

// The pace's own rules, one pass at a time.
TEST(FramePass, TheRulesOfThePace) {
  FramePass pass;
  FramePassStart(&pass, 0.0, 144.0, false);
  EXPECT_EQ(FramePassFramesDue(&pass, 0.0, false), 1) << "the first frame at once";
  // A stall of a fifth of a second: four frames, one picture.
  EXPECT_EQ(FramePassFramesDue(&pass, 0.2, false), PACING_MOST_FRAMES);
  FramePicture picture = FramePassPicture(&pass, 0.2, PACING_MOST_FRAMES, true, false, false);
  EXPECT_TRUE(picture.present);
  // Over a quarter of a second away: one frame, and the time is not played.
  EXPECT_EQ(FramePassFramesDue(&pass, 0.5, false), 1);
  // The frame that lost is presented whole, however far into the next the clock is.
  picture = FramePassPicture(&pass, 0.5, 1, true, true, false);
  EXPECT_TRUE(picture.present);
  EXPECT_EQ(picture.share, 1.0);
  // Minimised: no frame, no picture, a wait for the next event; back after a second, one frame.
  EXPECT_EQ(FramePassFramesDue(&pass, 0.6, true), 0);
  picture = FramePassPicture(&pass, 0.6, 0, false, false, true);
  EXPECT_FALSE(picture.present);
  EXPECT_LT(picture.wait, 0.0);
  EXPECT_EQ(FramePassFramesDue(&pass, 1.6, true), 0);
  EXPECT_EQ(FramePassFramesDue(&pass, 1.7, false), 1);
  // Clock reads that go back or are not numbers run nothing.
  EXPECT_EQ(FramePassFramesDue(&pass, 1.0, false), 0);
  EXPECT_EQ(FramePassFramesDue(&pass, std::nan(""), false), 0);
  EXPECT_EQ(FramePassFramesDue(&pass, 1.7 + 1.0 / GAME_FRAMES_PER_SECOND, false), 1);
}

// The browser's animation frames: each is a refresh, so a moving picture is drawn at every one, and
// a still one only with its frames.
TEST(FramePass, AnimationFramesDrawWhileThePictureMoves) {
  FramePass pass;
  FramePassStart(&pass, 0.0, 0.0, true);
  int moving = 0;
  int still = 0;
  for (int beat = 0; beat < 144 * 4; ++beat) {
    const double now = beat / 144.0;
    const int due = FramePassFramesDue(&pass, now, false);
    const bool walking = beat < 144 * 2;
    const FramePicture picture = FramePassPicture(&pass, now, due, walking, false, false);
    (walking ? moving : still) += picture.present ? 1 : 0;
    if (walking) {
      EXPECT_EQ(picture.share, std::max(pass.owed, FRAME_PASS_LEAST_SHARE)) << "at " << now << " s";
    }
  }
  EXPECT_EQ(moving, 144 * 2);
  EXPECT_NEAR(still, 2 * GAME_FRAMES_PER_SECOND, 1);
}

} // namespace
