// The frame pass of every shell: the pace of the game frames and of the pictures between them.
#include "platform/frame_pass.h"

#include <algorithm>

namespace {

// Above any display's rate: a system reporting more is not believed.
constexpr double MOST_HERTZ = 1000.0;

double Median(const double *values, int count) {
  double sorted[FRAME_PASS_SWAPS_JUDGED];
  for (int i = 0; i < count; ++i) {
    int at = i;
    for (; at > 0 && sorted[at - 1] > values[i]; --at)
      sorted[at] = sorted[at - 1];
    sorted[at] = values[i];
  }
  return count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
}

void StartJudging(FramePass *pass) {
  pass->shareCount = 0;
  pass->presentedLast = false;
}

} // namespace

void FramePassStart(FramePass *pass, double now, double refreshHz, bool animation) {
  *pass = FramePass{};
  pass->owed = PACING_START_OWED;
  pass->previous = now;
  pass->refreshHz = refreshHz > 0.0 ? std::min(refreshHz, MOST_HERTZ) : 0.0;
  pass->animation = animation;
  // Judged from the first pictures on: a display that waits shows every refresh from the start.
  pass->trying = !animation;
  pass->nextTry = now;
  pass->nextPresent = now;
}

FramePresenting FramePassPresenting(const FramePass &pass) {
  if (pass.animation || pass.trying || pass.swapWaits)
    return PRESENT_EVERY_PASS;
  return pass.refreshHz > FRAME_PASS_PLAIN_HERTZ ? PRESENT_BY_CLOCK : PRESENT_WITH_FRAMES;
}

int FramePassFramesDue(FramePass *pass, double now, bool hidden) {
  if (hidden) {
    pass->presentedLast = false;
    return 0;
  }
  const int due = PacingFramesDue(now - pass->previous, &pass->owed);
  if (now == now) // not a number: the next read counts from the last good one
    pass->previous = now;
  return due;
}

FramePicture FramePassPicture(FramePass *pass, double now, int ran, bool moving, bool quit, bool hidden) {
  FramePicture picture{false, 1.0, PacingSecondsToNext(pass->owed)};
  if (hidden) {
    pass->presentedLast = false;
    picture.wait = -1.0;
    return picture;
  }
  if (quit) {
    picture.present = ran > 0;
    return picture;
  }
  if (!pass->animation && !pass->trying && !pass->swapWaits && now >= pass->nextTry) {
    pass->trying = true;
    StartJudging(pass);
  }
  // PacingFramesDue keeps the owed part below one frame; the guard keeps a picture from ever being
  // drawn past the current frame or before the previous one.
  const double share =
      pass->owed >= 0.0 && pass->owed < 1.0 ? std::max(pass->owed, FRAME_PASS_LEAST_SHARE) : 1.0;
  switch (FramePassPresenting(*pass)) {
  case PRESENT_WITH_FRAMES:
    picture.present = ran > 0;
    break;
  case PRESENT_EVERY_PASS:
    picture.present = ran > 0 || moving;
    if (moving)
      picture.share = share;
    break;
  case PRESENT_BY_CLOCK: {
    const double gap = 1.0 / pass->refreshHz;
    // Within one gap of now: a spell of presenting every pass or a clock that went back must not
    // leave it seconds ahead, with no picture until then; one left behind is caught up below.
    if (!(pass->nextPresent <= now + gap))
      pass->nextPresent = now;
    if (moving) {
      picture.present = now >= pass->nextPresent;
      picture.share = share;
      picture.wait = std::min(picture.wait, pass->nextPresent - now);
    } else {
      picture.present = ran > 0;
    }
    if (picture.present)
      // On the rate's beat, so that waits rounded up to the clock's units do not slow it, and never
      // behind now, so that a stall brings no burst of pictures after it.
      pass->nextPresent = std::clamp(pass->nextPresent + gap, now, now + gap);
    break;
  }
  }
  if (picture.present)
    picture.wait = 0.0;
  else
    pass->presentedLast = false;
  return picture;
}

void FramePassPresented(FramePass *pass, double swapSeconds, double now) {
  if (pass->animation)
    return;
  const double passSeconds = now - pass->lastPresent;
  if (pass->presentedLast && passSeconds > 0.0 && swapSeconds >= 0.0) {
    if (pass->shareCount == FRAME_PASS_SWAPS_JUDGED) {
      std::copy(pass->shares + 1, pass->shares + FRAME_PASS_SWAPS_JUDGED, pass->shares);
      --pass->shareCount;
    }
    pass->shares[pass->shareCount++] = std::min(swapSeconds / passSeconds, 1.0);
  }
  pass->presentedLast = true;
  pass->lastPresent = now;
  if (pass->shareCount < FRAME_PASS_SWAPS_JUDGED)
    return;
  const double median = Median(pass->shares, pass->shareCount);
  const bool waits = median >= (pass->swapWaits ? FRAME_PASS_STOPPED_SHARE : FRAME_PASS_WAITING_SHARE);
  if (pass->trying || waits != pass->swapWaits) {
    pass->trying = false;
    pass->swapWaits = waits;
    if (!waits) {
      pass->nextTry = now + FRAME_PASS_RETRY_SECONDS;
      StartJudging(pass);
    }
  }
}
