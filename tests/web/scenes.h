// World states set directly, drawn by the engine both in the browser and in the native headless context so
// that the two frames can be compared pixel for pixel.
#pragma once

constexpr int SCENE_COUNT = 2;

// Replaces the whole world with scene number `scene` (0 .. SCENE_COUNT - 1); the projection that
// EngineStart set stays.
void SetScene(int scene);
