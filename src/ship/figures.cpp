// A ship's figures for the harbor panel and the checks before a sortie.
#include "ship/figures.h"

#include <cstdio>
#include <cstdlib>

#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "ship/assembly.h"

namespace zv {

namespace {

// Derives a ship's figures from its slot and uses them twice: as formatted label and value lines
// for the panel, and as an ordered series of sortie checks. ComputeFigures feeds both FigurePanel
// and JudgeSortie, so what the player reads and what is checked come from the same sums.
// JudgeSortie stops at the first failure without opening a dialog; SortieCheck shows that failure
// and turns it into 0 or 1.
std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

ShipFigures ComputeFigures(const Game& g, int slot) {
    ShipFigures f;
    if (!ShipSlots::Valid(slot)) return f;
    const BattleShip& ship = g.ships[slot];
    f.displacement = ship.weight * 0.1;
    f.speed = ship.power * 30.0;
    f.weaponCount = ship.weaponCount;
    // Stops at MountCapacity even if weaponCount is larger; f.weaponCount still reports the full
    // number then.
    for (int i = 0; i < ship.weaponCount && i < MountCapacity; ++i) f.barrels += ship.mounts[i].def.Barrels;
    f.ammoUse = SumParams(g, slot, 1);
    f.fuelUse = SumParams(g, slot, 2);
    f.commandBlocks = SumParams(g, slot, 3);
    f.ammoSupply = SumParams(g, slot, 4);
    f.fuelStorage = SumParams(g, slot, 5);
    return f;
}

std::vector<FigureLine> FigurePanel(const Game& g, int slot) {
    std::vector<FigureLine> lines;
    if (!ShipSlots::Valid(slot)) return lines;
    const ShipFigures f = ComputeFigures(g, slot);
    lines.push_back({"============", ""});
    lines.push_back({g.ships[slot].name, ""});
    lines.push_back({"排水量", Format("%.1ft", f.displacement)});
    lines.push_back({"速力", Format("%.1fkt", f.speed)});
    char arms[64];
    std::snprintf(arms, sizeof arms, "砲塔:%d基 %d門", f.weaponCount, f.barrels);
    lines.push_back({"兵装", arms});
    lines.push_back({"消費弾薬量", Format("%.1ft", f.ammoUse)});
    lines.push_back({"供給弾薬量", Format("%.1ft", f.ammoSupply)});
    lines.push_back({"燃料消費量", Format("%.1ft", f.fuelUse)});
    lines.push_back({"燃料貯蔵量", Format("%.1ft", f.fuelStorage)});
    return lines;
}

SortieVerdict JudgeSortie(const Game& g, int slot) {
    SortieVerdict v;
    if (!ShipSlots::Valid(slot)) return v;
    const BattleShip& ship = g.ships[slot];
    const ShipFigures f = ComputeFigures(g, slot);
    // Writes into the v of the enclosing function and returns a copy of it, so each check below
    // can end the judgement in one statement.
    auto fail = [&](int step, const char* text, bool question) {
        v.step = step;
        v.message = text;
        v.question = question;
        v.result = 1;
        return v;
    };
    if (f.commandBlocks <= 0) return fail(1, "司令部が存在しません。|配置して下さい。", false);
    if (ship.turretBlocks <= 0) return fail(2, "砲塔が存在しません。|配置して下さい。", false);
    if (f.ammoSupply <= 0) return fail(3, "弾薬庫が存在しません。|配置して下さい。", false);
    if (f.ammoSupply < f.ammoUse) return fail(4, "弾薬庫の容量が不足してます。|増設して下さい。", false);
    if (ship.engineOutput <= 0)
        return fail(5, "主機関が存在しません。|移動が不可能ですが、|よろしいですか？", true);
    // Reached only with engineOutput above 0. The limit of 0.09 corresponds to 2.7 knots in
    // ComputeFigures (0.09 x 30).
    if (ship.power <= 0.09f)
        return fail(6, "排水量に対して出力が少なく|移動が不可能ですが、|よろしいですか？", true);
    if (f.fuelStorage <= 0) return fail(7, "燃料槽が存在しません。|配置して下さい。", false);
    if (f.fuelStorage < f.fuelUse) return fail(8, "燃料槽の容量が不足してます。|増設して下さい。", false);
    return v;
}

int SortieCheck(Game& g, int slot) {
    const SortieVerdict v = JudgeSortie(g, slot);
    if (v.step == 0) return 0;
    int result = 1;
    if (v.question) {
        // Yes sorties anyway (and skips the fuel checks); No keeps the ship in the harbor.
        result = ShowMessage(g, v.message, DialogYesNo, AnswerNo, 1) == AnswerYes ? 0 : 1;
    } else {
        ShowMessage(g, v.message);
    }
    RestoreCursor(g);
    return result;
}

}  // namespace zv
