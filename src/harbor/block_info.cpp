// What the harbor says about a block type: its name and price, durability and weight (kg up to
// 9.99 t), explosive power, and the figures of its kind (gun, engine, magazine, fuel tank).
#include "harbor/block_info.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/game.h"
#include "app/screen.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "util/text.h"

namespace zv {
namespace {

constexpr std::size_t kPanelDescriptionBytes = 38;  // shorter descriptions stay out of the panel

std::string Print(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

template <std::size_t N>
std::string Field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// Up to 9.99 t the weight reads in kg (the weight times 100), above it in t.
bool InKg(const BlockDef& b) { return static_cast<double>(b.Weight) <= 9.99; }
double ShownWeight(const BlockDef& b) { return InKg(b) ? static_cast<double>(b.Weight) * 100.0 : static_cast<double>(b.Weight); }

// The gun figures of a turret block, from the first cannon whose name occurs in the block's name.
struct GunFigures {
    std::string ammunition;  // the block's ammunition text
    int barrels = 0;
    double spread = 0.0;
    double perMinute = 0.0;
    double speed = 0.0;  // metres a second
    int penetration = 0;
    double charge = 0.0;
};

const CannonDef* CannonInName(const Game& g, const BlockDef& b) {
    const std::string name = Field(b.Name);
    const CannonTable& table = g.tables.cannons;
    for (int i = 0; i < table.CannonDefCount; ++i) {
        const CannonDef* c = table.Find(i);
        if (!c || c->Name[0] == '\0') continue;  // a blank name would match every block
        if (util::FindText(name, Field(c->Name)) != std::string::npos) return c;
    }
    return nullptr;
}

bool Gun(const Game& g, const BlockDef& b, GunFigures& out) {
    const CannonDef* c = CannonInName(g, b);
    if (!c) return false;
    out.ammunition = Field(b.Params);
    out.barrels = std::abs(static_cast<int>(c->Barrels));  // a negative count fires from as many barrels
    out.spread = c->Spread;
    out.perMinute = c->ReloadFrames > 0 ? 3600.0 / c->ReloadFrames * out.barrels : 0.0;
    out.speed = 6.0 * c->MuzzleSpeed * std::pow(static_cast<double>(c->ShellDrag), 61.0);
    out.penetration = c->Penetration;
    out.charge = c->Charge;
    return true;
}

// The line of an engine, magazine or fuel tank; empty for other kinds.
std::string KindLine(const BlockDef& b) {
    const std::string params = Field(b.Params);
    switch (b.Kind) {
    case BlockMainEngine:
        return Print("出力:%.1f万馬力 燃料消費量:%.1ft", FirstParam(params.c_str()), SecondParam(params.c_str()));
    case BlockMagazine:
        return Print("供給弾薬量:%st", params.c_str());
    case BlockFuelTank:
        return Print("燃料貯蔵量:%st", params.c_str());
    default:
        return {};
    }
}

void AddDescription(const BlockDef& b, std::vector<std::string>& lines) {
    const std::string text = Field(b.Description);
    if (text.empty()) return;
    for (std::string& line : SplitMessageLines(text)) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> BlockInfoLines(const Game& g, int blockType) {
    std::vector<std::string> lines;
    const BlockDef* b = FindBlock(g, blockType);
    if (!b) return lines;
    lines.push_back(Print("名称:%s　価格:%d", Field(b->Name).c_str(), b->Price));
    const double weight = ShownWeight(*b);
    if (b->ExplosivePower > 0.0f)
        lines.push_back(Print(InKg(*b) ? "耐久度:%d　重量:%.1fkg　爆発力:%.1f" : "耐久度:%d　重量:%.1ft　爆発力:%.1f",
                              b->Durability, weight, static_cast<double>(b->ExplosivePower)));
    else
        lines.push_back(Print(InKg(*b) ? "耐久度:%d　重量:%.1fkg" : "耐久度:%d　重量:%.1ft", b->Durability, weight));
    GunFigures gun;
    if (b->Kind == BlockTurret && Gun(g, *b, gun)) {
        lines.push_back(Print("消費弾薬量:%st %d門 命中誤差±:%.2f", gun.ammunition.c_str(), gun.barrels, gun.spread));
        lines.push_back(Print("発射速度:%.1f発/分 弾速:%.2fm/s", gun.perMinute, gun.speed));
        lines.push_back(Print("貫通力:%d 炸薬量:%.1fkg", gun.penetration, gun.charge));
    }
    if (std::string line = KindLine(*b); !line.empty()) lines.push_back(std::move(line));
    AddDescription(*b, lines);
    return lines;
}

std::vector<std::string> BlockPanelLines(const Game& g, int blockType) {
    std::vector<std::string> lines;
    const BlockDef* b = FindBlock(g, blockType);
    if (!b) return lines;
    lines.push_back(Print("名称:%s", Field(b->Name).c_str()));
    lines.push_back(Print("価格:%d", b->Price));
    lines.push_back(Print("耐久度:%d", b->Durability));
    lines.push_back(Print(InKg(*b) ? "重量:%.1fkg" : "重量:%.1ft", ShownWeight(*b)));
    if (b->ExplosivePower > 0.0f) lines.push_back(Print("爆発力:%.1f", static_cast<double>(b->ExplosivePower)));
    GunFigures gun;
    if (b->Kind == BlockTurret && Gun(g, *b, gun)) {
        lines.push_back(Print("消費弾薬量:%st %d門", gun.ammunition.c_str(), gun.barrels));
        lines.push_back(Print("命中誤差±:%.2f", gun.spread));
        lines.push_back(Print("発射速度:%.1f発/分", gun.perMinute));
        lines.push_back(Print("弾速:%.2fm/s", gun.speed));
        lines.push_back(Print("貫通力:%d 炸薬量:%.1fkg", gun.penetration, gun.charge));
    }
    if (std::string line = KindLine(*b); !line.empty()) lines.push_back(std::move(line));
    if (strnlen(b->Description, sizeof b->Description) > kPanelDescriptionBytes) AddDescription(*b, lines);
    return lines;
}

}  // namespace zv
