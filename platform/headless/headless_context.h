// A headless OpenGL context for tests and tools: Mesa's surfaceless EGL platform with a pbuffer.
#pragma once

// Creates a compatibility OpenGL context drawing into a width by height pbuffer and makes it
// current; the pbuffer's size becomes the default viewport. False when no context could be made.
bool HeadlessContextCreate(int width, int height);
// Releases the context and the pbuffer; harmless when none exists.
void HeadlessContextDestroy();
