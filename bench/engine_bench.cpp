// EngineCycle on a 1920x1080 headless frame, for grids of growing size: the frame cost should not
// grow with the grid, since only the cells near the player reach the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/gl.h"
#include "platform/headless/headless_context.h"
#include "tests/support/temp_folder.h"
#include "world/world.h"

namespace {

constexpr int FRAME_WIDTH = 1920;
constexpr int FRAME_HEIGHT = 1080;

// EngineStart reads setup.txt from the working folder: give it one in a temporary folder, with an
// empty grid and the default viewing distance; each benchmark then lays out its own world.
void StartEngine() {
  TempFolder folder;
  folder.Write("setup.txt", "0\n0\n3\n0\n10\n");
  EngineStart(static_cast<float>(FRAME_WIDTH) / FRAME_HEIGHT);
}

// A size by size grid, all floor, the player in the middle cell and the creatures on every other
// cell round it, all within the view.
void LayOutWorld(int size, int creatures) {
  std::memset(map, 0, sizeof map);
  std::memset(entities, 0, sizeof entities);
  X_SIZE = size;
  Y_SIZE = size;
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y)
      map[x][y] = CELL_FLOOR;
  const int middle = size / 2;
  cam.position.set(-CELL_SIZE * middle, -CELL_SIZE * middle, 0);
  NUMBER_ENTITIES = creatures;
  NUMBER_ENEMIES = 1; // the normal colours, even without creatures
  for (int i = 0; i < creatures; ++i) {
    entities[i] = Entity{middle - 9 + 2 * (i % 10), middle - 4 + 2 * (i / 10), (10 * i) / creatures};
    if (IsEnemy(entities[i].strength))
      ++NUMBER_ENEMIES;
  }
}

void EngineCycleFrame(benchmark::State &state) {
  LayOutWorld(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // The first frame also builds the renderer's programs: keep it out of the timing.
  EngineCycle();
  glFinish();
  for (auto _ : state) {
    EngineCycle();
    glFinish(); // time the drawing itself, not only the queuing of commands
  }
}

BENCHMARK(EngineCycleFrame)
    ->ArgNames({"grid", "creatures"})
    ->Args({0, 0})
    ->Args({20, 0})
    ->Args({100, 0})
    ->Args({250, 0})
    ->Args({250, 50})
    ->UseRealTime() // the renderer draws on threads of its own
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if (!HeadlessContextCreate(FRAME_WIDTH, FRAME_HEIGHT)) {
    std::fprintf(stderr, "quorvale_bench: no headless OpenGL context\n");
    return 1;
  }
  StartEngine();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HeadlessContextDestroy();
  return 0;
}
