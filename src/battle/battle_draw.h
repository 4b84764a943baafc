// Drawing the battle: sky, sea and land in the sea's order, the ships' blocks with culling, name
// plates, the message box, the remaining time and the result banner.
#pragma once

namespace zv {

struct Game;

void DrawBattle(Game& g);
// The sea, ships, shells and effects alone: the view behind a scene or the report.
void DrawBattleWorld(Game& g);
// The ship blocks only (also used by tools that show a ship at sea).
void DrawShips(Game& g);
// The sky, then the land and the water in the sea's draw order.
void DrawSea(Game& g);

}  // namespace zv
