// The OpenGL 1.1 calls the engine makes, for the browser: a small fixed-function layer drawn with WebGL 1.
#pragma once

typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

// The values are those of OpenGL's own header.
#define GL_QUADS 0x0007
#define GL_LEQUAL 0x0203
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_BUFFER_BIT 0x00004000
#define GL_DEPTH_TEST 0x0B71
#define GL_PERSPECTIVE_CORRECTION_HINT 0x0C50
#define GL_NICEST 0x1102
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701

#ifdef __cplusplus
extern "C" {
#endif

void glBegin(GLenum mode);
void glEnd(void);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glColor3f(GLfloat red, GLfloat green, GLfloat blue);

void glMatrixMode(GLenum mode);
void glLoadIdentity(void);
void glLoadMatrixf(const GLfloat *matrix);
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glPushMatrix(void);
void glPopMatrix(void);
void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar);

void glEnable(GLenum capability);
void glDepthFunc(GLenum func);
void glHint(GLenum target, GLenum mode);
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glClearDepth(GLclampd depth);
void glClear(GLbitfield mask);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);

#ifdef __cplusplus
}
#endif

// Makes the WebGL 1 context of the page's canvas (Module.canvas) and the layer's shader and buffer;
// the canvas's size becomes the viewport, as a new desktop context takes its window's. False when the
// browser gives no WebGL.
bool WebGlCreate();
// Sends WebGL the frame drawn since the last flush: its clears, and its quads in the order they came
// with a draw call for each run of them between clears and changes of depth state. Called at the end
// of each frame.
void WebGlFlush();
// WebGlFlush, unless the frame is the same picture as the one last sent and the canvas's drawing size
// has not changed since: the kept drawing buffer shows it already. Returns whether it sent the frame.
bool WebGlFlushChanged();
