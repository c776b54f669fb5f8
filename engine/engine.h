// The engine's entry points, called by the shells once a current OpenGL 1.1 context exists.
#pragma once

// Sets the GL state and the 45 degree projection, loads the settings and generates the world.
void EngineStart(float aspect);
// Runs one frame: the rules, then the picture. The shell swaps buffers.
void EngineCycle();
// Shutdown hook; nothing to release.
void EngineStop();
