// Frames on a 1920x1080 headless frame: the limit (a clear and one quad over the whole screen), all-floor
// grids of growing size, a generated world and a checkerboard, each drawn as the game draws it, the floor
// in blocks, and with every visible floor cell its own quad; at the end, the ratios that tell how close a
// frame comes to the limit and whether it grows with the grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/palette.h"
#include "engine/render.h"
#include "platform/headless/headless_context.h"
#include "testbed/frames.h"
#include "testbed/temp_folder.h"
#include "world/world.h"

namespace {

constexpr int FRAME_WIDTH = 1920;
constexpr int FRAME_HEIGHT = 1080;
constexpr float VIEW_DISTANCE = 3; // the default ZOOM

// EngineStart reads setup.txt from the working folder: give it one in a temporary folder, with an
// empty grid and the default viewing distance; each benchmark then lays out its own world.
void StartEngine() {
  TempFolder folder;
  folder.Write("setup.txt", "0\n0\n3\n0\n10\n");
  EngineStart(static_cast<float>(FRAME_WIDTH) / FRAME_HEIGHT);
}

void ClearWorld(int size) {
  std::memset(map, 0, sizeof map);
  std::memset(entities, 0, sizeof entities);
  X_SIZE = size;
  Y_SIZE = size;
  ZOOM = VIEW_DISTANCE;
  NUMBER_ENTITIES = 0;
  NUMBER_ENEMIES = 1; // the normal colours, even without creatures
  const int middle = size / 2;
  cam.position.set(-CELL_SIZE * middle, -CELL_SIZE * middle, 0);
  cam.orientation.init();
}

// A size by size grid, all floor, the player in the middle cell and the creatures on every other
// cell round it, all within the view.
void LayOutFloor(int size, int creatures) {
  ClearWorld(size);
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y)
      map[x][y] = CELL_FLOOR;
  const int middle = size / 2;
  NUMBER_ENTITIES = creatures;
  for (int i = 0; i < creatures; ++i) {
    entities[i] = Entity{middle - 9 + 2 * (i % 10), middle - 4 + 2 * (i / 10), (10 * i) / creatures};
    if (IsEnemy(entities[i].strength))
      ++NUMBER_ENEMIES;
  }
}

// The two ways a frame is drawn: as the game draws it, and with the floor cell by cell.
enum FloorQuads { FLOOR_BLOCKS, FLOOR_CELLS };

// One frame as EngineCycle runs it, with the floor sent the given way.
void Cycle(FloorQuads quads) {
  if (quads == FLOOR_BLOCKS) {
    EngineCycle();
  } else {
    Input();
    DrawCellByCellFrame(VisibleCells());
  }
}

const char *QuadsName(FloorQuads quads) { return quads == FLOOR_BLOCKS ? "blocks" : "cells"; }

template <typename LayOut> void TimeFrames(benchmark::State &state, LayOut layOut, FloorQuads quads) {
  layOut();
  // The first frame also builds the renderer's programs: keep it out of the timing.
  Cycle(quads);
  glFinish();
  for (auto _ : state) {
    Cycle(quads);
    glFinish(); // time the drawing itself, not only the queuing of commands
  }
}

// What no floor can beat: the clear and one floor-coloured quad a little larger than the screen.
void LimitFrame(benchmark::State &state) {
  ClearWorld(0);
  const auto frame = [] { DrawLimitFrame(static_cast<float>(FRAME_WIDTH) / FRAME_HEIGHT); };
  frame();
  glFinish();
  for (auto _ : state) {
    frame();
    glFinish();
  }
}

// A run that failed: Google Benchmark 1.7 (Debian 12) says so with error_occurred, 1.8 and later
// (Debian 13) with skipped.
template <typename R> auto Failed(const R &run, int) -> decltype(run.error_occurred, bool()) {
  return run.error_occurred;
}
template <typename R> auto Failed(const R &run, long) -> decltype(run.skipped, bool()) {
  return static_cast<int>(run.skipped) != 0;
}

// Keeps each benchmark's times per frame (ms) from every repetition, to print ratios at the end: of
// the median real times, of the fastest real times (the load of others on a shared machine only ever
// adds time, so the fastest is the steadier figure) and of the median CPU times of the whole process,
// the renderer's own threads included (what the frame costs, whatever else the machine runs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration && !Failed(run, 0)) {
        real[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
      }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio(const char *label, const std::string &top, const std::string &bottom) const {
    const double medianTop = Pick(real, top, false), medianBottom = Pick(real, bottom, false);
    const double fastTop = Pick(real, top, true), fastBottom = Pick(real, bottom, true);
    const double cpuTop = Pick(cpu, top, false), cpuBottom = Pick(cpu, bottom, false);
    if (medianTop > 0 && medianBottom > 0)
      std::printf("%-30s real median %6.3f (%6.2f / %6.2f)  fastest %6.3f (%6.2f / %6.2f)  cpu %6.3f (%6.2f "
                  "/ %6.2f)\n",
                  label, medianTop / medianBottom, medianTop, medianBottom, fastTop / fastBottom, fastTop,
                  fastBottom, cpuTop / cpuBottom, cpuTop, cpuBottom);
  }

private:
  using Times = std::map<std::string, std::vector<double>>;

  // The median or the fastest, or 0 when the benchmark did not run (filtered out).
  static double Pick(const Times &times, const std::string &name, bool fastest) {
    const auto found = times.find(name);
    if (found == times.end() || found->second.empty())
      return 0;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    if (fastest)
      return sorted[0];
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  Times real;
  Times cpu;
};

void Register(const std::string &name, void (*layOut)()) {
  for (const FloorQuads quads : {FLOOR_BLOCKS, FLOOR_CELLS})
    benchmark::RegisterBenchmark(
        (name + "/" + QuadsName(quads)).c_str(),
        [layOut, quads](benchmark::State &state) { TimeFrames(state, layOut, quads); })
        ->UseRealTime() // the renderer draws on threads of its own
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
}

template <int SIZE, int CREATURES> void LayOutFloorOf() { LayOutFloor(SIZE, CREATURES); }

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
  benchmark::RegisterBenchmark("limit", LimitFrame)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->Unit(benchmark::kMillisecond);
  Register("empty", LayOutFloorOf<0, 0>);
  Register("floor_20", LayOutFloorOf<20, 0>);
  Register("floor_100", LayOutFloorOf<100, 0>);
  Register("floor_250", LayOutFloorOf<250, 0>);
  Register("floor_250_creatures_50", LayOutFloorOf<250, 50>);
  Register("generated_250", SetGeneratedBenchWorld);
  Register("checkerboard_250", SetCheckerboardBenchWorld);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nRatios of times per frame (ms) over the repetitions; the floor in blocks as the game draws it, "
      "and cell by cell:\n");
  for (const FloorQuads quads : {FLOOR_BLOCKS, FLOOR_CELLS}) {
    const std::string suffix = std::string("/") + QuadsName(quads);
    std::printf("-- %s\n", QuadsName(quads));
    reporter.PrintRatio("all-floor 250x250 / limit", "floor_250" + suffix, "limit");
    reporter.PrintRatio("generated 250x250 / limit", "generated_250" + suffix, "limit");
    reporter.PrintRatio("all-floor 250x250 / 20x20", "floor_250" + suffix, "floor_20" + suffix);
    reporter.PrintRatio("checkerboard 250x250 / limit", "checkerboard_250" + suffix, "limit");
  }
  std::printf("-- against cells\n");
  for (const char *world : {"floor_250", "generated_250", "checkerboard_250"})
    reporter.PrintRatio((std::string(world) + " blocks / cells").c_str(), std::string(world) + "/blocks",
                        std::string(world) + "/cells");
  benchmark::Shutdown();
  HeadlessContextDestroy();
  return 0;
}
