// EngineStart, EngineResize, EngineCycle, EngineRunFrames and EngineStop: GL state, projection and the
// frame step; EngineStepFrames and EngineDrawAt: the same frames with pictures drawn between them.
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

// The camera before the last frame run: a picture between that frame and the one before is drawn
// from between the two.
Vector previousEye;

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
  previousEye = cam.position;
}

void EngineCycle() {
  previousEye = cam.position;
  Input();
  Render();
}

int EngineStepFrames(int due) {
  int ran = 0;
  while (ran < due && !bQuit) {
    previousEye = cam.position;
    Input();
    ++ran;
  }
  return ran;
}

int EngineRunFrames(int due) {
  const int ran = EngineStepFrames(due);
  if (ran > 0)
    Render();
  return ran;
}

bool EngineMoving() {
  return previousEye.x != cam.position.x || previousEye.y != cam.position.y ||
         previousEye.z != cam.position.z;
}

void EngineDrawAt(double share) {
  if (!(share < 1.0) || bQuit) {
    Render();
    return;
  }
  const double back = share > 0.0 ? 1.0 - share : 1.0;
  Vector eye;
  eye.set(cam.position.x - back * (cam.position.x - previousEye.x),
          cam.position.y - back * (cam.position.y - previousEye.y),
          cam.position.z - back * (cam.position.z - previousEye.z));
  RenderFrom(eye);
}

void EngineResize(int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  glViewport(0, 0, width, height);
  SetProjection(static_cast<float>(width) / static_cast<float>(height));
}

void EngineStop() {}
