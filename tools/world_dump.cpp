// quorvale-world: loads "setup.txt" from the working folder, generates the world and prints it.
// Used to find worlds with a given layout on a runtime, and to compare worlds across processes.
// quorvale-world facts: prints the settings table as the program holds it, as JSON (the web page's
// form is written from it).
#include <cstdio>
#include <cstring>

#include "world/settings.h"
#include "world/world.h"

namespace {

// A JSON string, or null.
void PrintString(const char *text) {
  if (text == nullptr) {
    std::printf("null");
    return;
  }
  std::putchar('"');
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\')
      std::putchar('\\');
    std::putchar(*c);
  }
  std::putchar('"');
}

const char *RangeName(SettingRange range) {
  switch (range) {
  case RANGE_CLAMPED:
    return "clamped";
  case RANGE_VISIBLE:
    return "visible";
  case RANGE_NONE:
    break;
  }
  return "none";
}

int PrintFacts() {
  std::printf("{\"settings\": [\n");
  for (int i = 0; i < SETTING_COUNT; ++i) {
    const SettingFacts &row = SETTINGS[i];
    std::printf("  {\"name\": ");
    PrintString(row.name);
    std::printf(", \"label\": ");
    PrintString(row.label);
    std::printf(", \"default\": %d, \"range\": \"%s\", \"low\": %d, \"high\": %d,\n   \"negative\": ",
                row.defaultValue, RangeName(row.range), row.low, row.high);
    PrintString(row.negativeWords);
    std::printf(", \"zero\": ");
    PrintString(row.zeroWords);
    std::printf(", \"empty\": ");
    PrintString(row.emptyWords);
    std::printf("}%s\n", i + 1 < SETTING_COUNT ? "," : "");
  }
  std::printf("]}\n");
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "facts") == 0)
    return PrintFacts();
  LoadGameModules();
  InitMap();
  std::printf("settings");
  for (const SettingFacts &setting : SETTINGS) {
    if (setting.whole != nullptr)
      std::printf(" %d", *setting.whole);
    else
      std::printf(" %g", static_cast<double>(*setting.real));
  }
  std::printf("\n");
  std::printf("enemies %d\n", NUMBER_ENEMIES);
  for (int i = 0; i < NUMBER_ENTITIES; ++i)
    std::printf("creature %d %d %d %d\n", i, entities[i].x, entities[i].y, entities[i].strength);
  // One line per row, top row first; '.' is floor, '#' is wall.
  for (int y = Y_SIZE - 1; y >= 0; --y) {
    std::printf("row %3d ", y);
    for (int x = 0; x < X_SIZE; ++x)
      std::putchar(map[x][y] == CELL_FLOOR ? '.' : '#');
    std::putchar('\n');
  }
  return 0;
}
