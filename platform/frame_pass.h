// One pass of every shell's loop: the game frames due, whether a picture is presented and at which
// share of a frame, and how long to wait when there is nothing to do; the shells bring only their
// clock, their events, their pads, their wait and their buffer swap.
#pragma once

#include "platform/pacing.h"

// Where the display is known to wait for its refresh at each swap, a picture is presented at every
// pass while it moves; where it is not, at most at the refresh rate the system reports, by the clock;
// where none over 60 Hz is reported, once for each batch of game frames, as a picture drawn between
// frames would then only come later.
enum FramePresenting { PRESENT_WITH_FRAMES, PRESENT_BY_CLOCK, PRESENT_EVERY_PASS };

// How many of the last swaps judge whether the swap waits for the display, and the share of its pass
// that a swap must take, as the median of those: 0.77 to 0.95 where the swap waits, about 0.2 where
// it returns at once.
constexpr int FRAME_PASS_SWAPS_JUDGED = 15;
constexpr double FRAME_PASS_WAITING_SHARE = 0.5;
// Once judged waiting, a swap is judged not to only below this: on a busy machine the passes that
// miss a refresh bring the median of a display that waits down to about 0.5 now and then, and each
// judgement that it does not wait costs the pictures between frames until the next try.
constexpr double FRAME_PASS_STOPPED_SHARE = 0.35;
// A swap that returned at once is tried again this often, as a driver's setting or a new display may
// have changed it.
constexpr double FRAME_PASS_RETRY_SECONDS = 10.0;
// The least share a moving picture is drawn at: the frame that just ran (a key's first step) shows in
// the next picture, by a sliver too small to make the motion uneven.
constexpr double FRAME_PASS_LEAST_SHARE = 1.0 / 64.0;
// A reported refresh rate above this is worth pictures between game frames.
constexpr double FRAME_PASS_PLAIN_HERTZ = GAME_FRAMES_PER_SECOND;

// What one shell's loop carries from pass to pass; zero-initialised, then FramePassStart.
struct FramePass {
  double owed;      // PacingFramesDue's part of a frame
  double previous;  // the clock at the last pass that counted time; negative before the first
  double refreshHz; // as the system reports it; 0 where it reports none
  bool animation;   // the browser: each pass is the display's own animation frame
  bool swapWaits;   // the last judgement of the swaps
  bool trying;      // presenting every pass to judge the swaps
  double nextTry;   // when to try again, on the same clock
  double nextPresent;
  bool presentedLast; // the pass before presented, so a swap's share of its pass can be measured
  double lastPresent;
  double shares[FRAME_PASS_SWAPS_JUDGED];
  int shareCount;
};

// What the shell does in this pass: run `due` game frames (before a picture), then, with what ran,
// ask FramePassPicture.
struct FramePicture {
  bool present; // draw at `share` and present
  double share; // of the way from the previous game frame's camera to the current one; 1 a whole frame
  double wait;  // seconds to wait for an event when not presenting; negative: until an event
};

// `now` on the shell's clock in seconds. An animation pass is the browser's: the page's animation
// frames come at the display's refresh and the browser presents what was drawn.
void FramePassStart(FramePass *pass, double now, double refreshHz, bool animation);

// The game frames due at `now`; none while the window is minimised or hidden, whose time is then not
// played once it is back (a gap of over a quarter of a second runs one frame).
int FramePassFramesDue(FramePass *pass, double now, bool hidden);

// After the frames: `ran` of them ran, `moving` whether the last moved the camera (a picture between
// frames differs from it), `quit` whether the game ended, whose last frame is presented whole.
FramePicture FramePassPicture(FramePass *pass, double now, int ran, bool moving, bool quit, bool hidden);

// A picture was presented: the swap took `swapSeconds` (after glFinish, so the drawing is not counted)
// and ended at `now`.
void FramePassPresented(FramePass *pass, double swapSeconds, double now);

// How this pass presents, from what the swaps and the reported rate say.
FramePresenting FramePassPresenting(const FramePass &pass);
