// EngineStart, EngineResize, EngineCycle, EngineRunFrames and EngineStop: GL state, projection and the
// frame step.
#include "engine/engine.h"

#include "engine/gl.h"
#include "engine/render.h"
#include "world/world.h"

namespace {

// The renderer derives from the projection what can show, so the two are set together.
void SetProjection(float aspect) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float halfHeight = static_cast<float>(ViewSlope() * NEAR_PLANE);
  const float halfWidth = halfHeight * aspect;
  glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, NEAR_PLANE, FAR_PLANE);
  SetViewExtent(static_cast<double>(halfWidth) / NEAR_PLANE, static_cast<double>(halfHeight) / NEAR_PLANE);
  glMatrixMode(GL_MODELVIEW);
}

} // namespace

void EngineStart(float aspect) {
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  SetProjection(aspect);
  glLoadIdentity();

  LoadGameModules();
  InitMap();
  cam.position.set(0, 0, 0);
  cam.orientation.init();
}

void EngineCycle() {
  Input();
  Render();
}

int EngineRunFrames(int due) {
  int ran = 0;
  while (ran < due && !bQuit) {
    Input();
    ++ran;
  }
  if (ran > 0)
    Render();
  return ran;
}

void EngineResize(int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  glViewport(0, 0, width, height);
  SetProjection(static_cast<float>(width) / static_cast<float>(height));
}

void EngineStop() {}
