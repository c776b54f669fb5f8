// EGL on Mesa's surfaceless platform: no display server, no window, llvmpipe in software.
#include "platform/headless/headless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/shell.h"

namespace {

// The handles of the one context at a time; each returns to its EGL_NO_ value once destroyed,
// which is how HeadlessContextDestroy tells what exists.
EGLDisplay display = EGL_NO_DISPLAY;
EGLSurface surface = EGL_NO_SURFACE;
EGLContext context = EGL_NO_CONTEXT;

// The surfaceless platform is reached through an extension entry point fetched by name; without it
// no display opens and creation fails.
EGLDisplay OpenSurfacelessDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr)
    return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

} // namespace

bool HeadlessContextCreate(int width, int height) {
  // Any context made before is released first, so a second call replaces it rather than leaking
  // it.
  HeadlessContextDestroy();
  display = OpenSurfacelessDisplay();
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return false;
  const EGLint configAttributes[] = {
      EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
      EGL_RED_SIZE,     SHELL_CHANNEL_BITS, EGL_GREEN_SIZE,      SHELL_CHANNEL_BITS,
      EGL_BLUE_SIZE,    SHELL_CHANNEL_BITS, EGL_DEPTH_SIZE,      SHELL_DEPTH_BITS,
      EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  // Only the first matching config is taken; a count under one means none matched.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
    HeadlessContextDestroy();
    return false;
  }
  const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
  // Desktop OpenGL is bound before the context is made, as EGL creates a context for the API bound
  // at that moment.
  if (surface == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API)) {
    HeadlessContextDestroy();
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
    HeadlessContextDestroy();
    return false;
  }
  return true;
}

void HeadlessContextDestroy() {
  if (display == EGL_NO_DISPLAY)
    return;
  // Unbound first, so the context and surface are no longer current when destroyed.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context != EGL_NO_CONTEXT)
    eglDestroyContext(display, context);
  if (surface != EGL_NO_SURFACE)
    eglDestroySurface(display, surface);
  eglTerminate(display);
  // Reset, so a repeated destroy returns at the first check.
  display = EGL_NO_DISPLAY;
  surface = EGL_NO_SURFACE;
  context = EGL_NO_CONTEXT;
}
