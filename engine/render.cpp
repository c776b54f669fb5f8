// Render and RenderEntity: the top-down picture of the grid, the player and the creatures.
#include "engine/render.h"

#include "engine/gl.h"
#include "world/world.h"

namespace {

void LoadOrientation() {
  GLfloat matrix[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      matrix[c * 4 + r] = static_cast<GLfloat>(cam.orientation.row[r][c]);
  glLoadMatrixf(matrix);
}

void TranslateByCamera() {
  glTranslatef(static_cast<float>(cam.position.x), static_cast<float>(cam.position.y),
               static_cast<float>(cam.position.z));
}

void RenderFloor() {
  const float depth = -ZOOM;
  for (int x = 0; x < X_SIZE; ++x) {
    for (int y = 0; y < Y_SIZE; ++y) {
      if (map[x][y] != CELL_FLOOR)
        continue;
      glBegin(GL_QUADS);
      glColor3f(0.4f, 0.4f, 0.4f);
      if (NUMBER_ENEMIES <= 0)
        glColor3f(0.4f, 0.4f, 1.0f);
      const double cx = CELL_SIZE * x;
      const double cy = CELL_SIZE * y;
      glVertex3f(static_cast<float>(cx - 0.1), static_cast<float>(cy - 0.1), depth);
      glVertex3f(static_cast<float>(cx + 0.1), static_cast<float>(cy - 0.1), depth);
      glVertex3f(static_cast<float>(cx + 0.1), static_cast<float>(cy + 0.1), depth);
      glVertex3f(static_cast<float>(cx - 0.1), static_cast<float>(cy + 0.1), depth);
      glEnd();
    }
  }
}

void RenderCreatures() {
  for (int i = 0; i < NUMBER_ENTITIES; ++i) {
    const Entity &creature = entities[i];
    if (creature.strength < 0)
      continue;
    glColor3f(0.6f, 0.25f, 0.0f);
    if (creature.strength > 4)
      glColor3f(0.0f, 1.0f, 0.0f);
    RenderEntity(static_cast<float>(CELL_SIZE * creature.x), static_cast<float>(CELL_SIZE * creature.y));
  }
}

} // namespace

void RenderEntity(float px, float py) {
  const float depth = -ZOOM;
  glPushMatrix();
  glBegin(GL_QUADS);
  glVertex3f(static_cast<float>(px - 0.05), static_cast<float>(py - 0.05), depth);
  glVertex3f(static_cast<float>(px + 0.05), static_cast<float>(py - 0.05), depth);
  glVertex3f(static_cast<float>(px + 0.05), static_cast<float>(py + 0.05), depth);
  glVertex3f(static_cast<float>(px - 0.05), static_cast<float>(py + 0.05), depth);
  glEnd();
  glPopMatrix();
}

void Render() {
  LoadOrientation();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glPushMatrix();
  TranslateByCamera();
  RenderFloor();
  glPopMatrix();

  glColor3f(0.7f, 0.7f, 0.7f);
  if (NUMBER_ENEMIES <= 0)
    glColor3f(1.0f, 0.0f, 0.0f);
  RenderEntity(0, 0);

  glPushMatrix();
  TranslateByCamera();
  RenderCreatures();
  glPopMatrix();
}
