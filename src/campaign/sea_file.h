// Sea (mission) files: the summary the mission list shows with its rolled drops, or the whole
// battle (sea, ships, outcome rules) built into the ship slots and the mission setup.
#pragma once

#include <string_view>

namespace zv {

struct Game;

// Reads a sea file (a game path). summaryOnly 1: the summary and the drops (unless ignoreDrops);
// 0: the battle. The caller sets g.mission.ShipCount to 0 before a battle-mode load.
void LoadSea(Game& g, std::string_view path, int summaryOnly, int ignoreDrops);

// Sky, water and fog colour for an hour of the day (@SeaTime); other hours leave both released.
void ApplySeaTime(Game& g, int hour);
// Sky, water and fog by the computer's clock (@SeaRealTime and the harbor's start).
void ApplyRealTime(Game& g);

// The battle's fog range as the mission asks for it (mode 0 the settings', 1 absolute, 2 scaled).
void ApplyMissionFog(Game& g);

}  // namespace zv
