// EngineStart, EngineCycle, EngineRunFrames and EngineStop: GL state, projection and the frame step.
#include "engine/engine.h"

#include "engine/gl.h"
#include "engine/render.h"
#include "world/world.h"

void EngineStart(float aspect) {
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float halfHeight = static_cast<float>(ViewSlope() * NEAR_PLANE);
  const float halfWidth = halfHeight * aspect;
  glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, NEAR_PLANE, FAR_PLANE);
  // The projection stays as it is from here on: the renderer derives from it what can show.
  SetViewExtent(static_cast<double>(halfWidth) / NEAR_PLANE, static_cast<double>(halfHeight) / NEAR_PLANE);

  glMatrixMode(GL_MODELVIEW);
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

void EngineStop() {}
