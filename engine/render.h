// The scene renderer: one frame of floor, player and creatures in immediate mode.
#pragma once

#include "world/world.h"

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
// The same seen from `eye` in place of the camera's position: a picture between two game frames. The
// world is read as it is; only the translation of the floor and the creatures takes the eye.
void RenderFrame(const CellRange &floor, const Vector &eye);
// Render seen from `eye`, with the floor cells VisibleCells(eye) gives.
void RenderFrom(const Vector &eye);
// Every cell of the grid in use.
CellRange GridCells();
// The cells of the grid in use that can reach the screen under the projection in force,
// with one cell of margin round them; the whole grid when that projection is not known.
CellRange VisibleCells();
// The same for a view from `eye` in place of the camera's position.
CellRange VisibleCells(const Vector &eye);
// Called with the projection (EngineStart, EngineResize): the half width and half height the view
// spans at unit distance.
void SetViewExtent(double halfWidthPerDistance, double halfHeightPerDistance);
