// A new game: the campaign starts over while the player's saved ship files stay.
#pragma once

namespace zv {

struct Game;

// Throws the old campaign away, on disk and in memory: the main and mod saves (and any save left
// half written), the quest files, the one-time notices' shown marks, every ship slot, the clear
// counts of the missions under "Data\Sea" (uncounted ones stay uncounted), and the money, level,
// flags, blessing, items, quests and block marks held in memory. The title asks the player first;
// afterwards the first run's path follows because there is no save any more. Files that are not
// there are skipped. Ship files are never touched; a save moved aside as damaged stays where it is.
void StartNewGame(Game& g);

}  // namespace zv
