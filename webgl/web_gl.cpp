// The web GL layer: OpenGL 1.1's fixed-function state, matrix stacks and immediate-mode quads, kept here and
// drawn through WebGL 1 (webgl/web_gl.js): each frame's clears and buffers of transformed vertices are
// kept as one list of commands, sent at its end, and not at all when they would draw the same picture.
#include "webgl/web_gl.h"

#include <cstring>
#include <vector>

// webgl/web_gl.js: the WebGL side.
extern "C" {
int QuorvaleWebGlCreate();
void QuorvaleWebGlSend(const float *commands, int floatCount);
int QuorvaleWebGlResized();
}

namespace {

// Column-major, as glLoadMatrixf takes it.
struct Matrix4 {
  float m[16];
};

const Matrix4 IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// OpenGL 1.1's smallest allowed depths for both stacks; a push beyond it or a pop of the last
// matrix is refused, as a stack overflow or underflow error refuses it.
constexpr int STACK_DEPTH = 32;

struct MatrixStack {
  Matrix4 matrices[STACK_DEPTH];
  int top;
};

// A vertex as the shader takes it: clip coordinates, then the colour.
constexpr int FLOATS_PER_VERTEX = 7;

struct Vertex {
  float clip[4];
  float colour[3];
};

MatrixStack modelview;
MatrixStack projection;
MatrixStack *current = &modelview;
// The product projection * modelview, remade after any change to either.
Matrix4 modelviewProjection = IDENTITY;
bool productStale = true;

float colour[3] = {1, 1, 1};
float clearColour[4] = {0, 0, 0, 0};
float clearDepth = 1;
bool depthTest = false;
GLenum depthFunc = 0x0201; // GL_LESS, the starting value

bool insideBegin = false;
bool drawingQuads = false;
Vertex quad[4];
int quadVertices = 0;

// The triangles since the last clear or change of depth state, two per quad, in the order the quads came.
std::vector<float> batch;

// The frame's commands, in the order they came, as webgl/web_gl.js replays them: a clear (COMMAND_CLEAR,
// red, green, blue, alpha, depth, mask) or a draw with the state it needs (COMMAND_DRAW, depth test,
// depth function, the viewport's x, y, width and height or a width of -1 for the context's own, the
// vertex count, then the vertices). Every number fits a float exactly. Each draw carries its state,
// so that two lists are the same picture exactly when they are the same floats.
constexpr float COMMAND_CLEAR = 1;
constexpr float COMMAND_DRAW = 2;
std::vector<float> frame;
// The list last sent, which the kept drawing buffer still shows.
std::vector<float> sent;
int viewport[4] = {0, 0, -1, -1};

Matrix4 Multiply(const Matrix4 &a, const Matrix4 &b) {
  Matrix4 product;
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a.m[k * 4 + row] * b.m[column * 4 + k];
      product.m[column * 4 + row] = sum;
    }
  return product;
}

Matrix4 &Top() { return current->matrices[current->top]; }

void Changed() { productStale = true; }

void PushVertex(const Vertex &vertex) {
  batch.insert(batch.end(), vertex.clip, vertex.clip + 4);
  batch.insert(batch.end(), vertex.colour, vertex.colour + 3);
}

void ResetState() {
  modelview.matrices[0] = IDENTITY;
  modelview.top = 0;
  projection.matrices[0] = IDENTITY;
  projection.top = 0;
  current = &modelview;
  productStale = true;
  colour[0] = colour[1] = colour[2] = 1;
  std::memset(clearColour, 0, sizeof clearColour);
  clearDepth = 1;
  depthTest = false;
  depthFunc = 0x0201;
  insideBegin = false;
  quadVertices = 0;
  batch.clear();
  frame.clear();
  sent.clear();
  viewport[2] = viewport[3] = -1;
}

// The triangles so far become a draw of the frame's.
void EndBatch() {
  if (batch.empty())
    return;
  const float draw[] = {COMMAND_DRAW,
                        depthTest ? 1.0f : 0.0f,
                        static_cast<float>(depthFunc),
                        static_cast<float>(viewport[0]),
                        static_cast<float>(viewport[1]),
                        static_cast<float>(viewport[2]),
                        static_cast<float>(viewport[3]),
                        static_cast<float>(batch.size() / FLOATS_PER_VERTEX)};
  frame.insert(frame.end(), draw, draw + sizeof draw / sizeof draw[0]);
  frame.insert(frame.end(), batch.begin(), batch.end());
  batch.clear();
}

void Send() {
  if (!frame.empty())
    QuorvaleWebGlSend(frame.data(), static_cast<int>(frame.size()));
  sent.swap(frame);
  frame.clear();
}

} // namespace

bool WebGlCreate() {
  ResetState();
  return QuorvaleWebGlCreate() != 0;
}

void WebGlFlush() {
  EndBatch();
  Send();
}

bool WebGlFlushChanged() {
  EndBatch();
  if (frame == sent && QuorvaleWebGlResized() == 0) {
    frame.clear();
    return false;
  }
  Send();
  return true;
}

extern "C" {

void glBegin(GLenum mode) {
  if (insideBegin)
    return;
  insideBegin = true;
  // Quads are the only primitive the engine draws; the vertices of any other are dropped.
  drawingQuads = mode == GL_QUADS;
  quadVertices = 0;
}

void glEnd(void) {
  // A quad left incomplete is not drawn, as in OpenGL.
  insideBegin = false;
  quadVertices = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (!insideBegin || !drawingQuads)
    return;
  if (productStale) {
    modelviewProjection = Multiply(projection.matrices[projection.top], modelview.matrices[modelview.top]);
    productStale = false;
  }
  const float *m = modelviewProjection.m;
  Vertex &vertex = quad[quadVertices++];
  for (int row = 0; row < 4; ++row)
    vertex.clip[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  std::memcpy(vertex.colour, colour, sizeof colour);
  if (quadVertices < 4)
    return;
  // A convex quad as two triangles on its first diagonal: the same pixels as the quad.
  PushVertex(quad[0]);
  PushVertex(quad[1]);
  PushVertex(quad[2]);
  PushVertex(quad[0]);
  PushVertex(quad[2]);
  PushVertex(quad[3]);
  quadVertices = 0;
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
  colour[0] = red;
  colour[1] = green;
  colour[2] = blue;
}

void glMatrixMode(GLenum mode) {
  if (insideBegin)
    return;
  if (mode == GL_MODELVIEW)
    current = &modelview;
  else if (mode == GL_PROJECTION)
    current = &projection;
}

void glLoadIdentity(void) {
  if (insideBegin)
    return;
  Top() = IDENTITY;
  Changed();
}

void glLoadMatrixf(const GLfloat *matrix) {
  if (insideBegin || matrix == nullptr)
    return;
  std::memcpy(Top().m, matrix, sizeof Top().m);
  Changed();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  if (insideBegin)
    return;
  float *m = Top().m;
  for (int row = 0; row < 4; ++row)
    m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
  Changed();
}

void glPushMatrix(void) {
  if (insideBegin || current->top + 1 >= STACK_DEPTH)
    return;
  current->matrices[current->top + 1] = current->matrices[current->top];
  ++current->top;
}

void glPopMatrix(void) {
  if (insideBegin || current->top == 0)
    return;
  --current->top;
  Changed();
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar) {
  // The values OpenGL refuses with an invalid value error.
  if (insideBegin || zNear <= 0 || zFar <= 0 || left == right || bottom == top || zNear == zFar)
    return;
  // Single precision throughout, as desktop drivers build this matrix.
  const float l = static_cast<float>(left);
  const float r = static_cast<float>(right);
  const float b = static_cast<float>(bottom);
  const float t = static_cast<float>(top);
  const float n = static_cast<float>(zNear);
  const float f = static_cast<float>(zFar);
  const Matrix4 frustum = {{2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0, (r + l) / (r - l),
                            (t + b) / (t - b), -(f + n) / (f - n), -1, 0, 0, -(2 * f * n) / (f - n), 0}};
  Top() = Multiply(Top(), frustum);
  Changed();
}

void glEnable(GLenum capability) {
  if (insideBegin || capability != GL_DEPTH_TEST)
    return;
  EndBatch();
  depthTest = true;
}

void glDepthFunc(GLenum func) {
  if (insideBegin || func < 0x0200 || func > 0x0207) // GL_NEVER .. GL_ALWAYS
    return;
  EndBatch();
  depthFunc = func;
}

void glHint(GLenum, GLenum) {
  // WebGL always interpolates with perspective correction, which is what GL_NICEST asks for.
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
  if (insideBegin)
    return;
  const float values[4] = {red, green, blue, alpha};
  for (int i = 0; i < 4; ++i)
    clearColour[i] = values[i] < 0 ? 0 : (values[i] > 1 ? 1 : values[i]);
}

void glClearDepth(GLclampd depth) {
  if (insideBegin)
    return;
  clearDepth = static_cast<float>(depth < 0 ? 0 : (depth > 1 ? 1 : depth));
}

void glClear(GLbitfield mask) {
  if (insideBegin)
    return;
  EndBatch();
  const float clear[] = {COMMAND_CLEAR,
                         clearColour[0],
                         clearColour[1],
                         clearColour[2],
                         clearColour[3],
                         clearDepth,
                         static_cast<float>(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT))};
  frame.insert(frame.end(), clear, clear + sizeof clear / sizeof clear[0]);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  // OpenGL refuses a negative size with an invalid value error.
  if (insideBegin || width < 0 || height < 0)
    return;
  EndBatch();
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = width;
  viewport[3] = height;
}

} // extern "C"
