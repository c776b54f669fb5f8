// The probe page's module: the engine in the browser on the scenes of scenes.cpp and on the benchmark's
// worlds (testbed/frames.h), driven by the browser tests from the page.
#include <emscripten.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/palette.h"
#include "engine/render.h"
#include "scenes.h"
#include "testbed/frames.h"
#include "webgl/web_gl.h"
#include "world/world.h"

namespace {

float frameAspect = 1;

} // namespace

extern "C" {

// The WebGL context on the page's canvas at its current size, and the engine's projection for it;
// there is no setup.txt here, so the world starts empty. 1 on success.
EMSCRIPTEN_KEEPALIVE int ProbeStart(int width, int height) {
  if (!WebGlCreate())
    return 0;
  frameAspect = static_cast<float>(width) / static_cast<float>(height);
  EngineStart(frameAspect);
  return 1;
}

// Draws one frame of a scene, as EngineCycle draws it.
EMSCRIPTEN_KEEPALIVE void ProbeDrawScene(int scene) {
  SetScene(scene);
  Render();
  WebGlFlush();
}

// The benchmark's worlds: 0 an all-floor grid of the given size, 1 the generated world, 2 the checkerboard.
EMSCRIPTEN_KEEPALIVE void ProbeBenchWorld(int kind, int size) {
  if (kind == 1)
    SetGeneratedBenchWorld();
  else if (kind == 2)
    SetCheckerboardBenchWorld();
  else
    SetBenchWorld(size);
}

EMSCRIPTEN_KEEPALIVE void ProbeLimitFrame() {
  DrawLimitFrame(frameAspect);
  WebGlFlush();
}

// One frame as the web shell runs it, the floor sent the given way: 0 in blocks, as the game sends it,
// 1 cell by cell.
EMSCRIPTEN_KEEPALIVE void ProbeCycleWith(int quads) {
  if (quads == 1) {
    Input();
    DrawCellByCellFrame(VisibleCells());
  } else {
    EngineCycle();
  }
  WebGlFlush();
}

// One frame as the web shell runs it.
EMSCRIPTEN_KEEPALIVE void ProbeCycle() {
  EngineCycle();
  WebGlFlush();
}

} // extern "C"

int main() { return 0; }
