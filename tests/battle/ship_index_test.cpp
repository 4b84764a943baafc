// The shells' quick cell search gives the answer of measuring every cell, for turned ships far from
// the origin, short and zero-length paths and paths that graze a block at exactly the hit radius;
// with the ships' line boxes too, which the assembly, the turns and the moving parts keep right.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "battle/motion.h"
#include "battle/ship_index.h"
#include "kit/collision.h"
#include "ship/ship_fixture.h"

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

// The same paths with the line boxes kept: lines passed over whole never hide a touched cell, also
// after the ship has turned and one line's box has been worked out again.
TEST(ShipIndex, LineBoxesPassOverOnlyLinesWithoutTouchedCells) {
    std::mt19937 rng(777);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int found = 0, measured = 0;
    for (int ship = 0; ship < 4; ++ship) {
        const auto s = RandomShip(rng, ship * 1.1f);
        zv::RefreshLineBoxes(*s);
        if (ship == 3) {
            // One line's cells move apart (a moving part): only its own box is worked out again.
            for (int r = 0; r < ShipGrid; ++r) s->cells[4][r][9].offset[0] += 7.0f * r;
            zv::RefreshLineBox(*s, 4, 9);
        }
        const float position[3] = {-60000.0f + ship * 41000.0f, -30.0f, 25000.0f};
        for (int shot = 0; shot < 300; ++shot) {
            float a[3], b[3];
            const float length = shot % 10 == 0 ? 0.0f : 120.0f * unit(rng);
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
            ++measured;
        }
    }
    EXPECT_GT(found, 300);
    EXPECT_EQ(measured, 1200);
}

// A cell off the number line leaves its line without bounds: the boxes never pass it over, so the
// search answers as measuring every cell does (which takes the NaN cell as touched).
TEST(ShipIndex, ACellOffTheNumberLineKeepsItsLine) {
    auto s = std::make_unique<BattleShip>();
    s->cells[1][2][3].present = 1;
    s->cells[1][2][3].offset[2] = std::nanf("");
    s->lineBlockCount[1][3] = 1;
    zv::RefreshLineBoxes(*s);
    const float position[3] = {0.0f, 0.0f, 0.0f};
    const float a[3] = {5000.0f, 0.0f, 0.0f}, b[3] = {5010.0f, 0.0f, 0.0f};
    EXPECT_EQ(zv::NextCellNearSegment(*s, position, a, b, 30.0f, 0), MeasureEvery(*s, position, a, b, 30.0f, 0));
    EXPECT_TRUE(zv::LineMayReach(*s, position, 1, 3, a, b, 18.0f));
    EXPECT_TRUE(zv::LineMayMeetSphere(*s, position, 1, 3, a, 10.0f));
}

// The muzzle-line and blast tests pass over a line only when no cell of it is within reach: checked
// against every cell for long muzzle lines (steep ones too) and blast spheres around random ships.
TEST(ShipIndex, LinesPassedOverHoldNoCellWithinReach) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int passed = 0, kept = 0;
    for (int ship = 0; ship < 4; ++ship) {
        const auto s = RandomShip(rng, ship * 0.9f + 0.2f);
        zv::RefreshLineBoxes(*s);
        const float position[3] = {-9000.0f + ship * 6000.0f, -30.0f, 1400.0f * ship};
        for (int shot = 0; shot < 60; ++shot) {
            float a[3], b[3], centre[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = position[k] + 480.0f * unit(rng) - (k == 1 ? 0.0f : 240.0f);
                centre[k] = a[k];
                // Far away along the sea, or nearly straight up.
                b[k] = a[k] + (shot % 3 == 0 ? (k == 1 ? 3000.0f : 40.0f * unit(rng)) : 3000.0f * (unit(rng) - 0.5f));
            }
            const float reach = 18.0f + 200.0f * unit(rng);
            for (int l = 0; l < ShipGrid; ++l)
                for (int c = 0; c < ShipGrid; ++c) {
                    bool nearLine = false, nearBall = false;
                    for (int r = 0; r < ShipGrid; ++r) {
                        const float* o = s->cells[l][r][c].offset;
                        const float at[3] = {position[0] + o[0], position[1] + o[1], position[2] + o[2]};
                        nearLine = nearLine || kit::SegmentPointDistance({a[0], a[1], a[2]}, {b[0], b[1], b[2]},
                                                                         {at[0], at[1], at[2]}) < reach;
                        const float d[3] = {at[0] - centre[0], at[1] - centre[1], at[2] - centre[2]};
                        nearBall = nearBall || std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= reach;
                    }
                    const bool line = zv::LineMayReach(*s, position, l, c, a, b, reach);
                    const bool ball = zv::LineMayMeetSphere(*s, position, l, c, centre, reach);
                    if (nearLine) ASSERT_TRUE(line) << l << " " << c;
                    if (nearBall) ASSERT_TRUE(ball) << l << " " << c;
                    passed += !line + !ball;
                    kept += line + ball;
                }
        }
    }
    EXPECT_GT(passed, kept) << "most lines lie well clear and are passed over";
}

// The assembly leaves every line's box around its cells, turned at the placing angle too, and the
// ship's turns keep each box as a fresh look at the cells would make it.
TEST(ShipIndex, AssemblyAndTurnsKeepTheLineBoxes) {
    zvtest::ShipGame game;
    for (int l = 0; l < 4; ++l)
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 3; ++r) game.Put(l, r, c, zvtest::kHull);
    game.Put(1, 3, 2, zvtest::kBridge);
    BattleShip& ship = game.g().ships[0];
    ship.rotation[1] = 0.4f;
    zv::BuildFromEditor(game.g(), 0, 1.0f);  // placed at the ship's heading
    ASSERT_EQ(ship.lineBoxesKept, 1);
    auto expectFresh = [&](const char* when) {
        SCOPED_TRACE(when);
        auto fresh = std::make_unique<BattleShip>(ship);
        zv::RefreshLineBoxes(*fresh);
        for (int l = 0; l < ShipGrid; ++l)
            for (int c = 0; c < ShipGrid; ++c)
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(ship.lineBoxes[l][c].low[k], fresh->lineBoxes[l][c].low[k]) << l << " " << c;
                    ASSERT_EQ(ship.lineBoxes[l][c].high[k], fresh->lineBoxes[l][c].high[k]) << l << " " << c;
                }
    };
    expectFresh("built");
    EXPECT_NE(ship.lineBoxes[3][5].low[0], 90.0f) << "the placing turned the cells";
    for (float angle : {0.3f, -1.2f, 2.9f}) {
        zv::TurnShip(game.g(), 0, angle);
        expectFresh("turned");
    }
    zv::ResetSlot(game.g(), 0, 0);
    EXPECT_EQ(ship.lineBoxesKept, 0) << "an emptied slot's searches look at every cell";
}

}  // namespace
