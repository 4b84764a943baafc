// The battle loop: entering the battle, one world step, drawing, the player's commands, focus-fire
// orders, target picking, battle messages and the outcome.
#pragma once

#include <string_view>

#include "campaign/campaign_state.h"

namespace zv {

struct Game;
struct BattleShip;

// Runs the battle until it ends; the main loop calls it while GameState is Sortie.
void RunBattle(Game& g);
// A new battle on the loaded mission: fresh battle values (camera mode, selected weapon and
// anchors kept), the camera at the mission's start, GameState Sortie.
void BeginSortie(Game& g);
// Prepares the first frame of the loop (entering or resuming the battle).
void EnterBattle(Game& g);
// One deterministic world step: input already read into g.keys. Never draws, never reads the clock.
void StepWorld(Game& g);
// The same world step with the player's hand off the controls: no keys, buttons or mouse look
// reach it, so the player's ship coasts with its damping and a running anchor turn goes on, while
// computer ships, shells, damage, effects and the outcome rules run as in any frame. The screen's
// own input is kept for it.
void StepWorldWithoutCommands(Game& g);
// Draws the world and the battle's overlays (when FrameSkipPhase is 0).
void DrawBattle(Game& g);

void EndMission(Game& g, int success);

// The blessing's five modifiers on a ship: 0 multiplies every present block's durability, 1 the
// engine output (and so the power), 2 every gun's charge; 3 and 4, when between 0 and 1, shorten
// every gun's reload and narrow its spread. A modifier of 0 or less is left out.
void ApplyBless(const float (&bless)[BlessCount], BattleShip& ship);
// At a sortie: a pending blessing goes onto the player's ship and is used up. True when applied.
bool ApplyBlessingAtSortie(Game& g);
void PostMessage(Game& g, int priority, std::string_view text, int replaceable);
void StepMessages(Game& g);   // counts the slots down
void DrawMessageBox(Game& g); // the highest-priority active slot at (0, 350)
void ClearMessages(Game& g);
int PickTarget(Game& g);
// Whether the line from one of the weapon's muzzles to the aim point crosses the firing ship's own
// blocks (filled in by gunnery; 0 until then).
int MuzzleBlocked(Game& g, int weapon, int layer, int row, int column);

// Outcome rules, called by the damage model and the loop.
void ApplyOutcome(Game& g, double value, std::string_view scene);
void OnShipSunk(Game& g, int slot);
void OnWeaponBlockLost(Game& g, int slot);
void StepCapturePoint(Game& g);
void StepTimeLimit(Game& g);

// ZV_START_MISSION: loads the sea file in battle mode and sorties into it. 0 ok, -1 not a sea file.
int StartMissionFromEnvironment(Game& g, std::string_view path);
// A player without a ship gets the first starting ship of "Data\\ShipData.txt", as if just chosen.
void GiveStartingShip(Game& g);

}  // namespace zv
