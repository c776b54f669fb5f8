// The game's colours, as the renderer sets them; tests and probes compare frames against the same values.
#pragma once

// A colour in 0..1 per channel.
struct Colour {
  float r;
  float g;
  float b;
};

constexpr Colour BLACK{0, 0, 0};
constexpr Colour FLOOR_GREY{0.4f, 0.4f, 0.4f};
// The floor and the player once no enemy is left.
constexpr Colour FLOOR_LIGHT_BLUE{0.4f, 0.4f, 1.0f};
constexpr Colour PLAYER_GREY{0.7f, 0.7f, 0.7f};
constexpr Colour PLAYER_RED{1, 0, 0};
// Creatures of strength 0 to 4 are food, 5 to 9 enemies.
constexpr Colour FOOD_BROWN{0.6f, 0.25f, 0};
constexpr Colour ENEMY_GREEN{0, 1, 0};

// Every colour under its name, for the probes and tests that name colours in their output and scripts.
struct NamedColour {
  const char *name;
  Colour colour;
};
constexpr NamedColour PALETTE[] = {{"BLACK", BLACK},
                                   {"FLOOR_GREY", FLOOR_GREY},
                                   {"FLOOR_LIGHT_BLUE", FLOOR_LIGHT_BLUE},
                                   {"PLAYER_GREY", PLAYER_GREY},
                                   {"PLAYER_RED", PLAYER_RED},
                                   {"FOOD_BROWN", FOOD_BROWN},
                                   {"ENEMY_GREEN", ENEMY_GREEN}};

// A channel as an 8-bit frame buffer holds it: rounded to nearest from the float's exact value, so 0.7f
// (a little under 0.7) gives 178 and 0.25 gives 64.
constexpr int ChannelByte(float channel) {
  return static_cast<int>(static_cast<double>(channel) * 255.0 + 0.5);
}
