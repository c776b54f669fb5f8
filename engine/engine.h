// The engine's entry points, called by the shells once a current OpenGL 1.1 context exists.
#pragma once

#include <cmath>

#include "world/settings.h"
#include "world/world.h"

// The projection EngineStart sets, in single precision as the frustum takes them: the vertical field of
// view in degrees, and the near and far clipping planes' distances in world units. The floor shows
// only at a ZOOM between the two planes.
constexpr float FIELD_OF_VIEW = 45.0f;
constexpr float NEAR_PLANE = 0.001f;
constexpr float FAR_PLANE = 100.0f;
// The whole numbers between the planes are the ZOOM values the settings' table calls visible.
static_assert(SETTINGS[SETTING_ZOOM].range == RANGE_VISIBLE &&
                  static_cast<float>(SETTINGS[SETTING_ZOOM].low - 1) <= NEAR_PLANE &&
                  NEAR_PLANE < static_cast<float>(SETTINGS[SETTING_ZOOM].low) &&
                  FAR_PLANE == static_cast<float>(SETTINGS[SETTING_ZOOM].high),
              "the visible ZOOM range must follow the clipping planes");

// Half the height the view spans at unit distance in front of the eye: tan of half the field of view.
inline double ViewSlope() { return std::tan(FIELD_OF_VIEW / 360.0 * PI); }

// Sets the GL state and the projection above, loads the settings and generates the world.
void EngineStart(float aspect);
// The window or the screen changed shape: the viewport covers the new drawable and the projection
// and the floor's culling take its aspect, so the player stays at the centre and the picture fills
// the window. A drawable without width or height (a minimised window) changes nothing.
void EngineResize(int width, int height);
// Runs one frame: the rules, then the picture. The shell swaps buffers.
void EngineCycle();
// Runs the rules of up to `due` frames, none after the one that sets bQuit (a lost game), and draws
// the last of them once: a batch of catch-up frames is shown as one picture, so a machine that draws
// slowly does not fall further behind by drawing pictures nobody sees. Returns how many ran; none ran
// means nothing was drawn. A batch of one is EngineCycle.
int EngineRunFrames(int due);
// The rules of EngineRunFrames without the picture, for a shell that draws between game frames: runs
// up to `due` frames, none after the one that sets bQuit, and remembers the camera before the last of
// them. Returns how many ran.
int EngineStepFrames(int due);
// Draws the picture `share` of the way from the camera before the last frame to the camera now: the
// eye at current - (1 - share) * (current - previous), everything else as the current frame has it.
// A share of 1 or more, one that is not a number, or a lost game draws the current frame exactly as
// EngineCycle does; cam is never changed, so the rules see nothing of it.
void EngineDrawAt(double share);
// Whether the last frame run moved the camera, so that a picture between frames differs from it.
bool EngineMoving();
// Shutdown hook; nothing to release.
void EngineStop();
