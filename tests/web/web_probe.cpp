// The probe page's module: the engine in the browser on the scenes of scenes.cpp and on the benchmark's
// worlds, driven by the browser tests from the page.
#include <emscripten.h>

#include "engine/engine.h"
#include "engine/render.h"
#include "scenes.h"
#include "webgl/web_gl.h"

extern "C" {

// The WebGL context on the page's canvas at its current size, and the engine's projection for it;
// there is no setup.txt here, so the world starts empty. 1 on success.
EMSCRIPTEN_KEEPALIVE int ProbeStart(int width, int height) {
  if (!WebGlCreate())
    return 0;
  EngineStart(static_cast<float>(width) / static_cast<float>(height));
  return 1;
}

// Draws one frame of a scene, as EngineCycle draws it.
EMSCRIPTEN_KEEPALIVE void ProbeDrawScene(int scene) {
  SetScene(scene);
  Render();
  WebGlFlush();
}

EMSCRIPTEN_KEEPALIVE void ProbeBenchWorld(int size) { SetBenchWorld(size); }

// One frame as the web shell runs it.
EMSCRIPTEN_KEEPALIVE void ProbeCycle() {
  EngineCycle();
  WebGlFlush();
}

} // extern "C"

int main() { return 0; }
