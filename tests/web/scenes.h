// World states set directly, drawn by the engine both in the browser and in the native headless context so
// that the two frames can be compared pixel for pixel; and the benchmark's worlds, limit frame and
// cell-by-cell frame, shared by the desktop benchmark and the browser's.
#pragma once

constexpr int SCENE_COUNT = 2;

// Replaces the whole world with scene number `scene` (0 .. SCENE_COUNT - 1); the projection that
// EngineStart set stays.
void SetScene(int scene);
// An all-floor size by size grid at ZOOM 3 with the player mid-grid and no creature, for the benchmark.
void SetBenchWorld(int size);
// The benchmark's other worlds at 250x250, ZOOM 3, the player mid-grid: the generator's first world
// (its walls and creatures, as the game makes it at start) and a checkerboard of floor and wall.
void SetGeneratedBenchWorld();
void SetCheckerboardBenchWorld();
// What no floor can beat: the clear and one floor-coloured quad a little larger than the view at the
// benchmark's ZOOM of 3, for a frame of the given aspect. The caller presents or finishes it.
void DrawLimitFrame(float aspect);
// The frame Render draws, with every floor cell that can reach the screen sent as its own quad: what
// the benchmarks hold the game's floor blocks against. For worlds seen straight from above, as the
// benchmark's are.
void DrawCellByCellFrame();
