// The selected block's information and the block list's panel: weights in kg up to 9.99 t, the
// explosive variants, a turret's figures from the first cannon whose name occurs in its name,
// engines, magazines, fuel tanks and the description.
#include "harbor/block_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harbor/block_fixture.h"
#include "support/script.h"
#include "util/cp932.h"

namespace {

using zvtest::BlockRow;
using zvtest::U8;

// The functions under test return CP932 while the expectations are UTF-8; converting the result
// also keeps failure messages readable.
std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(util::Cp932ToUtf8(l));
    return out;
}

// Guns for the turret rows: a name that occurs only across a character boundary of "アイ連装砲"
// ("A" is the trail byte of "ア"), then the gun the turrets name, then one of a turret's exact name
// that comes too late to be chosen.
void AddGuns(zv::Game& g) {
    // In CP932 "ア" is the bytes 0x83 0x41, and 0x41 is "A". As this gun is the first row, a plain
    // byte search would pick it and show 9 barrels instead of 2.
    zvtest::AddGun(g, {.name = "A", .barrels = 9, .reload = 1});
    // The expected 12.0 rounds a minute come from 3600 frames a minute / 600 reload frames = 6
    // salvos, times 2 barrels. The speed of 12.5 would read 75 at six times its value, the factor
    // seen on the gun without drag, but the drag of 0.99 brings the expected figure down to 40.63.
    zvtest::AddGun(g, {.name = "連装砲", .barrels = 2, .reload = 600, .muzzle = 12.5f, .drag = 0.99f, .spread = 1.5f,
                       .penetration = 120, .charge = 30.5f});
    // Table order decides, not the better match: the row before it already occurs in the turret's
    // name, so these 7 barrels must not show up.
    zvtest::AddGun(g, {.name = "アイ連装砲", .barrels = 7, .reload = 5});
    // The sign of the barrel count must vanish from both figures: -3 reads as 3 barrels, and 3600
    // / 60 * 3 gives 180.0 rounds a minute. With a drag of 1.0 the speed of 10 reads as 60.00.
    zvtest::AddGun(g, {.name = "逆砲", .barrels = -3, .reload = 60, .muzzle = 10.0f, .drag = 1.0f, .spread = 0.25f,
                       .penetration = 5, .charge = 2.0f});
}

// One block and the two texts made from it. The info lines pack several figures together; the
// panel gives most of them a line of their own, though pairs such as penetration and charge, or an
// engine's output and consumption, stay joined there too.
struct InfoCase {
    const char* what;
    BlockRow row;
    std::vector<std::string> info;   // UTF-8
    std::vector<std::string> panel;  // UTF-8
};

TEST(BlockInfo, LinesOfEachKindOfBlock) {
    // Weights below the switch to t are expected as the row's value times 100, so 0.05 reads 5.0kg
    // and 9.99 reads 999.0kg, while 10.0 reads 10.0t unscaled. The params text is shown as
    // written: "0.8" gives 0.8t, and an engine's "3.5:1.3" is cut at the colon. In the last case
    // "ポ" ends in the byte 0x7C, which is '|', so the split has to step by whole characters. Its
    // first piece is only 36 bytes long, so the 38 byte limit must be measured on the whole
    // description, 43 bytes here.
    const InfoCase cases[] = {
        {"9.99 t still reads in kg", {.name = "装甲", .weight = 9.99f, .price = 30, .durability = 50},
         {U8(u8"名称:装甲　価格:30"), U8(u8"耐久度:50　重量:999.0kg")},
         {U8(u8"名称:装甲"), U8(u8"価格:30"), U8(u8"耐久度:50"), U8(u8"重量:999.0kg")}},
        {"above 9.99 t reads in t", {.name = "装甲", .weight = 10.0f, .price = 30, .durability = 50},
         {U8(u8"名称:装甲　価格:30"), U8(u8"耐久度:50　重量:10.0t")},
         {U8(u8"名称:装甲"), U8(u8"価格:30"), U8(u8"耐久度:50"), U8(u8"重量:10.0t")}},
        {"explosive, in kg", {.name = "弾", .weight = 0.05f, .price = 1, .durability = 3, .explosive = 2.5f},
         {U8(u8"名称:弾　価格:1"), U8(u8"耐久度:3　重量:5.0kg　爆発力:2.5")},
         {U8(u8"名称:弾"), U8(u8"価格:1"), U8(u8"耐久度:3"), U8(u8"重量:5.0kg"), U8(u8"爆発力:2.5")}},
        {"explosive, in t", {.name = "弾", .weight = 12.0f, .price = 1, .durability = 3, .explosive = 0.5f},
         {U8(u8"名称:弾　価格:1"), U8(u8"耐久度:3　重量:12.0t　爆発力:0.5")},
         {U8(u8"名称:弾"), U8(u8"価格:1"), U8(u8"耐久度:3"), U8(u8"重量:12.0t"), U8(u8"爆発力:0.5")}},
        {"turret: the first cannon whose name occurs on a character boundary",
         {.name = "アイ連装砲", .kind = 1, .weight = 20.0f, .price = 100, .durability = 80, .params = "0.8"},
         {U8(u8"名称:アイ連装砲　価格:100"), U8(u8"耐久度:80　重量:20.0t"), U8(u8"消費弾薬量:0.8t 2門 命中誤差±:1.50"),
          U8(u8"発射速度:12.0発/分 弾速:40.63m/s"), U8(u8"貫通力:120 炸薬量:30.5kg")},
         {U8(u8"名称:アイ連装砲"), U8(u8"価格:100"), U8(u8"耐久度:80"), U8(u8"重量:20.0t"), U8(u8"消費弾薬量:0.8t 2門"),
          U8(u8"命中誤差±:1.50"), U8(u8"発射速度:12.0発/分"), U8(u8"弾速:40.63m/s"), U8(u8"貫通力:120 炸薬量:30.5kg")}},
        {"turret whose gun counts its barrels below zero",
         {.name = "逆砲塔", .kind = 1, .weight = 1.0f, .price = 5, .durability = 4, .params = "1"},
         {U8(u8"名称:逆砲塔　価格:5"), U8(u8"耐久度:4　重量:100.0kg"), U8(u8"消費弾薬量:1t 3門 命中誤差±:0.25"),
          U8(u8"発射速度:180.0発/分 弾速:60.00m/s"), U8(u8"貫通力:5 炸薬量:2.0kg")},
         {U8(u8"名称:逆砲塔"), U8(u8"価格:5"), U8(u8"耐久度:4"), U8(u8"重量:100.0kg"), U8(u8"消費弾薬量:1t 3門"),
          U8(u8"命中誤差±:0.25"), U8(u8"発射速度:180.0発/分"), U8(u8"弾速:60.00m/s"), U8(u8"貫通力:5 炸薬量:2.0kg")}},
        {"turret without a cannon in its name shows no gun",
         {.name = "木砲", .kind = 1, .weight = 1.0f, .price = 5, .durability = 4, .params = "1"},
         {U8(u8"名称:木砲　価格:5"), U8(u8"耐久度:4　重量:100.0kg")},
         {U8(u8"名称:木砲"), U8(u8"価格:5"), U8(u8"耐久度:4"), U8(u8"重量:100.0kg")}},
        {"engine", {.name = "機関", .kind = 2, .weight = 30.0f, .price = 9, .durability = 7, .params = "3.5:1.3"},
         {U8(u8"名称:機関　価格:9"), U8(u8"耐久度:7　重量:30.0t"), U8(u8"出力:3.5万馬力 燃料消費量:1.3t")},
         {U8(u8"名称:機関"), U8(u8"価格:9"), U8(u8"耐久度:7"), U8(u8"重量:30.0t"), U8(u8"出力:3.5万馬力 燃料消費量:1.3t")}},
        {"magazine", {.name = "庫", .kind = 4, .weight = 5.0f, .price = 2, .durability = 1, .params = "120"},
         {U8(u8"名称:庫　価格:2"), U8(u8"耐久度:1　重量:500.0kg"), U8(u8"供給弾薬量:120t")},
         {U8(u8"名称:庫"), U8(u8"価格:2"), U8(u8"耐久度:1"), U8(u8"重量:500.0kg"), U8(u8"供給弾薬量:120t")}},
        {"fuel tank", {.name = "槽", .kind = 5, .weight = 5.0f, .price = 2, .durability = 1, .params = "300"},
         {U8(u8"名称:槽　価格:2"), U8(u8"耐久度:1　重量:500.0kg"), U8(u8"燃料貯蔵量:300t")},
         {U8(u8"名称:槽"), U8(u8"価格:2"), U8(u8"耐久度:1"), U8(u8"重量:500.0kg"), U8(u8"燃料貯蔵量:300t")}},
        {"a description of 38 bytes stays out of the panel",
         {.name = "板", .weight = 1.0f, .price = 1, .durability = 1, .description = "ちょうど十九文字の説明になるよう書いた"},
         {U8(u8"名称:板　価格:1"), U8(u8"耐久度:1　重量:100.0kg"), U8(u8"ちょうど十九文字の説明になるよう書いた")},
         {U8(u8"名称:板"), U8(u8"価格:1"), U8(u8"耐久度:1"), U8(u8"重量:100.0kg")}},
        {"a longer description is split at '|' (even after a trail byte 0x7C)",
         {.name = "板", .weight = 1.0f, .price = 1, .durability = 1, .description = "ポンプの説明がここから始まり長く続く|次の行"},
         {U8(u8"名称:板　価格:1"), U8(u8"耐久度:1　重量:100.0kg"), U8(u8"ポンプの説明がここから始まり長く続く"), U8(u8"次の行")},
         {U8(u8"名称:板"), U8(u8"価格:1"), U8(u8"耐久度:1"), U8(u8"重量:100.0kg"), U8(u8"ポンプの説明がここから始まり長く続く"),
          U8(u8"次の行")}},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case keeps the tables down to the guns and the two rows added below.
        zvtest::HeadlessGame h("", false);
        AddGuns(h.g());
        // A row in front puts the tested block at index 1, so code that ignored the index and read
        // the first row would show this name instead.
        zvtest::AddBlock(h.g(), {.name = "前の行"});
        const int row = zvtest::AddBlock(h.g(), c.row);
        EXPECT_EQ(Utf8(zv::BlockInfoLines(h.g(), row)), c.info);
        EXPECT_EQ(Utf8(zv::BlockPanelLines(h.g(), row)), c.panel);
    }
}

TEST(BlockInfo, NoLinesForARowOutsideTheTable) {
    zvtest::HeadlessGame h("", false);
    zvtest::AddBlock(h.g(), {.name = "装甲"});
    // With one row only index 0 is valid. Index 1 is the telling case: AddBlock leaves a zeroed
    // spare entry there, so the limit has to be BlockDefCount and not the size of the vector,
    // which would let it through.
    for (int row : {-1, 1, 1000}) {
        EXPECT_TRUE(zv::BlockInfoLines(h.g(), row).empty()) << row;
        EXPECT_TRUE(zv::BlockPanelLines(h.g(), row).empty()) << row;
    }
}

}  // namespace
