// The figures the harbor shows for a ship (displacement, speed, armament, ammunition and fuel)
// and the checks a ship must pass before it may sortie.
#pragma once

#include <string>
#include <vector>

namespace zv {

struct Game;

struct ShipFigures {
    double displacement = 0.0;  // weight x 0.1, tonnes
    double speed = 0.0;         // power x 30, knots
    int weaponCount = 0;
    int barrels = 0;            // sum of the mounts' barrel numbers
    double ammoUse = 0.0;
    double ammoSupply = 0.0;
    double fuelUse = 0.0;
    double fuelStorage = 0.0;
    double commandBlocks = 0.0;
};
ShipFigures ComputeFigures(const Game& g, int slot);

// The harbor panel's lines: "============", the name, then label and value pairs in order.
struct FigureLine {
    std::string label;
    std::string value;
};
std::vector<FigureLine> FigurePanel(const Game& g, int slot);

// What the sortie check finds, without asking: the first failing step (0 none), its text, whether
// it is a Yes/No question, and the result (for a question: the result of a No).
struct SortieVerdict {
    int step = 0;
    const char* message = nullptr;
    bool question = false;
    int result = 0;
};
SortieVerdict JudgeSortie(const Game& g, int slot);

// The sortie check with its messages: 0 may sortie, 1 may not. A question's answer is the result.
int SortieCheck(Game& g, int slot);

}  // namespace zv
