// The web's pseudo-random numbers as the world generator sees them: Emscripten's C library rand, less its
// first value.
#pragma once

#include <cstdlib>

// Unseeded, Emscripten's C library (musl) returns 0 as its first rand() on every build. The generator
// draws the start cell (0, 0) first, and 0 makes it wall, so every web world would shut the player in
// at the start. The web shell and the web's world printer drop that one value before the world is
// made; the sequence stays unseeded and the same on every run.
inline void DropFirstWebRand() { std::rand(); }
