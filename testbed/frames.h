// The benchmark's worlds and the frames the game's are held against, shared by the desktop benchmark,
// the browser's benchmark and the renderer's tests.
#pragma once

#include "engine/render.h"

// An all-floor size by size grid at ZOOM 3 with the player mid-grid and no creature, for the benchmark.
void SetBenchWorld(int size);
// The benchmark's other worlds at 250x250, ZOOM 3, the player mid-grid: the generator's first world
// (its walls and creatures, as the game makes it at start) and a checkerboard of floor and wall.
void SetGeneratedBenchWorld();
void SetCheckerboardBenchWorld();
// What no floor can beat: the clear and one floor-coloured quad a little larger than the view at the
// benchmark's ZOOM of 3, for a frame of the given aspect. The caller presents or finishes it.
void DrawLimitFrame(float aspect);
// The frame Render draws, with each floor cell of `cells` sent as its own quad: the reference the
// floor's blocks must equal pixel for pixel, and what the benchmarks time them against. With
// VisibleCells() it draws what Render sends; with every cell of the grid, what Render must show. For
// worlds seen straight from above.
void DrawCellByCellFrame(const CellRange &cells);
