// The scene renderer: one frame of floor, player and creatures in immediate mode.
#pragma once

// Floor cells from first to last on each axis, bounds included; empty when a first exceeds its last.
struct CellRange {
  int firstX;
  int lastX;
  int firstY;
  int lastY;
};

// Draws one frame; of the floor only the cells that can reach the screen are sent, in blocks.
void Render();
// Draws a half-cell square marker centred on (px, py) in the current colour and transform.
void RenderEntity(float px, float py);

// The frame of Render with the floor cells of the given range, which lies within GridCells(). The floor
// goes to OpenGL in blocks: each unbroken run of floor cells in a row, stacked over the rows it repeats
// in, is one quad, which covers exactly the pixels its cells would cover one by one.
void RenderFrame(const CellRange &floor);
// Every cell of the grid in use.
CellRange GridCells();
// The cells of the grid in use that can reach the screen under the projection in force,
// with one cell of margin round them; the whole grid when that projection is not known.
CellRange VisibleCells();
// Called with the projection (EngineStart, EngineResize): the half width and half height the view
// spans at unit distance.
void SetViewExtent(double halfWidthPerDistance, double halfHeightPerDistance);
