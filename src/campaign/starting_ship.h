// The first run's choice of a starting ship from "Data\ShipData.txt": each candidate shown on the sea
// with its figures and what would be left of the funds; the chosen one becomes the player's ship.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct Game;

constexpr const char* StartingShipList = "Data\\ShipData.txt";
constexpr int StartingFunds = 10000;
constexpr int FundsFloor = 100;

// One "Ship,path,first line|second line" row.
struct StartingShip {
    std::string path;
    std::string lines[2];
};

// The rows starting with "Ship"; false when the list cannot be read. Rows whose path is not a safe
// game path are skipped.
bool ReadStartingShips(std::vector<StartingShip>& out, std::string_view listPath = StartingShipList);

// What is left of the funds after buying a ship of `price`: never below 100.
int FundsAfterPurchase(int funds, int price);

// The sum of the prices of the slot's present blocks.
int ShipPrice(const Game& g, int slot);

// Reads a candidate's ship file into the slot (an empty ship when it cannot be read) at the origin.
// The ship's price.
int LoadStartingShip(Game& g, const StartingShip& ship, int slot);

// The choice: Funds 10000, then the chosen ship as ShipPath, Funds less its price (at least 100),
// the editor's working copy and backup, and the save game written; or the quit state when the
// player leaves. Returns at once (Funds 10000) when the list cannot be read.
void ChooseStartingShip(Game& g);

}  // namespace zv
