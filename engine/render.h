// The scene renderer: one frame of floor, player and creatures in immediate mode.
#pragma once

// Floor cells from first to last on each axis, bounds included; empty when a first exceeds its last.
struct CellRange {
  int firstX;
  int lastX;
  int firstY;
  int lastY;
};

// How the floor goes to OpenGL: as the game draws it, in rectangles of floor cells, each the same
// unbroken run of a row stacked over the rows it repeats in; one quad per unbroken run in a row; or one
// quad per cell, the plain form that the others must match pixel for pixel.
enum FloorQuads { FLOOR_BLOCKS, FLOOR_RUNS, FLOOR_CELLS };

// Draws one frame; of the floor only the cells that can reach the screen are sent, in blocks.
void Render();
// Draws a half-cell square marker centred on (px, py) in the current colour and transform.
void RenderEntity(float px, float py);

// The frame of Render with the floor cells of the given range, which lies within GridCells().
void RenderFrame(const CellRange &floor, FloorQuads quads = FLOOR_BLOCKS);
// Every cell of the grid in use.
CellRange GridCells();
// The cells of the grid in use that can reach the screen under the projection EngineStart set,
// with one cell of margin round them; the whole grid when that projection is not known.
CellRange VisibleCells();
// Called by EngineStart with the half width and half height the view spans at unit distance.
void SetViewExtent(double halfWidthPerDistance, double halfHeightPerDistance);
