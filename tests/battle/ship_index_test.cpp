// The shells' quick cell search gives the answer of measuring every cell, for turned ships far from
// the origin, short and zero-length paths and paths that graze a block at exactly the hit radius.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "battle/ship_index.h"

namespace {

using zv::BattleShip;
using zv::ShipGrid;

// Every present cell measured, in the walk's order.
int MeasureEvery(const BattleShip& s, const float position[3], const float a[3], const float b[3], float radius,
                 int from) {
    for (int i = from; i < ShipGrid * ShipGrid * ShipGrid; ++i) {
        const int l = i >> 8, c = (i >> 4) & 15, r = i & 15;
        if (s.lineBlockCount[l][c] <= 0) continue;
        const zv::ShipCell& cell = s.cells[l][r][c];
        if (cell.present != 1) continue;
        const float at[3] = {position[0] + cell.offset[0], position[1] + cell.offset[1], position[2] + cell.offset[2]};
        if (zv::SegmentDistanceSquared(a, b, at) <= radius * radius) return i;
    }
    return -1;
}

// A ship with a random half of its cells present, turned by `heading` about the vertical axis.
std::unique_ptr<BattleShip> RandomShip(std::mt19937& rng, float heading) {
    auto s = std::make_unique<BattleShip>();
    std::bernoulli_distribution half(0.5);
    const float cs = std::cos(heading), sn = std::sin(heading);
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c)
            for (int r = 0; r < ShipGrid; ++r) {
                zv::ShipCell& cell = s->cells[l][r][c];
                const float x = l * 30.0f, z = c * 30.0f;
                cell.offset[0] = x * cs + z * sn;
                cell.offset[1] = r * 30.0f;
                cell.offset[2] = -x * sn + z * cs;
                cell.present = half(rng) && l % 5 != 3 ? 1 : 0;  // some lines stay empty
                s->lineBlockCount[l][c] = static_cast<std::int16_t>(s->lineBlockCount[l][c] + cell.present);
            }
    return s;
}

TEST(ShipIndex, FindsEveryTouchedCellInTheWalksOrderAsMeasuringEveryCellDoes) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int found = 0;
    for (int ship = 0; ship < 6; ++ship) {
        const auto s = RandomShip(rng, ship * 0.7f);
        const float position[3] = {-90000.0f + ship * 37000.0f, -30.0f, 45000.0f - ship * 17000.0f};
        for (int shot = 0; shot < 300; ++shot) {
            float a[3], b[3];
            const float length = shot % 10 == 0 ? 0.0f : 80.0f * unit(rng);  // some shells stand still
            for (int k = 0; k < 3; ++k) {
                a[k] = position[k] + (k == 1 ? 520.0f : 560.0f) * unit(rng) - (k == 1 ? 40.0f : 300.0f);
                b[k] = a[k] + length * (unit(rng) * 2.0f - 1.0f);
            }
            SCOPED_TRACE(shot);
            for (int i = zv::NextCellNearSegment(*s, position, a, b, 30.0f, 0), j = MeasureEvery(*s, position, a, b, 30.0f, 0);;
                 i = zv::NextCellNearSegment(*s, position, a, b, 30.0f, i + 1),
                     j = MeasureEvery(*s, position, a, b, 30.0f, j + 1)) {
                ASSERT_EQ(i, j);
                if (i < 0) break;
                ++found;
            }
        }
    }
    EXPECT_GT(found, 500) << "the paths cross many blocks";
}

TEST(ShipIndex, APathAtExactlyTheRadiusTouchesAndOneUnitFurtherDoesNot) {
    auto s = std::make_unique<BattleShip>();
    s->cells[2][3][4].present = 1;
    s->cells[2][3][4].offset[0] = 60.0f;
    s->cells[2][3][4].offset[1] = 90.0f;
    s->cells[2][3][4].offset[2] = 120.0f;
    s->lineBlockCount[2][4] = 1;
    const float position[3] = {1000.0f, 0.0f, -2000.0f};
    const int cell = 2 * 256 + 4 * 16 + 3;
    const float touching[2][3] = {{1030.0f, 90.0f, -1900.0f}, {1030.0f, 90.0f, -1860.0f}};  // 30 off in x
    EXPECT_EQ(zv::NextCellNearSegment(*s, position, touching[0], touching[1], 30.0f, 0), cell);
    const float missing[2][3] = {{1029.0f, 90.0f, -1900.0f}, {1029.0f, 90.0f, -1860.0f}};  // 31 off
    EXPECT_EQ(zv::NextCellNearSegment(*s, position, missing[0], missing[1], 30.0f, 0), -1);
    EXPECT_EQ(zv::NextCellNearSegment(*s, position, touching[0], touching[1], 30.0f, cell + 1), -1) << "from after it";
    s->lineBlockCount[2][4] = 0;
    EXPECT_EQ(zv::NextCellNearSegment(*s, position, touching[0], touching[1], 30.0f, 0), -1) << "an empty line";
}

}  // namespace
