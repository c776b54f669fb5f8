// The scene renderer: one frame of floor, player and creatures in immediate mode.
#pragma once

void Render();
// Draws a half-cell square marker centred on (px, py) in the current colour and transform.
void RenderEntity(float px, float py);
