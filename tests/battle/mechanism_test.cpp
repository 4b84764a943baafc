// Moving parts: the parameters of sliding and turning blocks, the selectors, slides and turns frame by
// frame, the delay, the steps run forward and back, and the transformation weapon that starts them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/mechanism.h"
#include "gunnery_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kLift0 = zvtest::kLookout + 1;  // eleven sliding blocks, Lift0 .. Lift10
constexpr int kTurner = kLift0 + 11;          // a turning block
constexpr int kMute = kTurner + 1;            // a sliding block without a sound

// The battle's block table with the moving blocks (all with the hull's box model); each test writes
// the Params it needs.
class MechGame : public zvtest::GunGame {
public:
    MechGame() {
        dir.Write("lift.wav", zvtest::MakeWav(0.1));
        std::string rows = zvtest::BattleBlockList();
        char line[200];
        for (int k = 0; k <= 10; ++k) {
            std::snprintf(line, sizeof line, "Block,Lift%d,-5,Media\\hull.mqo,10,10,1,0,0,0,0,lift,%d,0,lift.wav,600\r\n",
                          k, k);
            rows += line;
        }
        rows += "Block,Turner,-6,Media\\hull.mqo,10,10,1,0,0,0,0,turn,0,0,lift.wav,600\r\n";
        rows += "Block,Mute,-5,Media\\hull.mqo,10,10,1,0,0,0,0,mute,0,0\r\n";
        zv::ParseBlockList(rows, g().tables.blocks, &kit());
    }

    void Params(int type, const char* text) {
        zv::BlockDef* def = g().tables.blocks.Find(type);
        ASSERT_NE(def, nullptr);
        std::snprintf(def->Params, sizeof def->Params, "%s", text);
    }

    // Builds the cells into slot 0 at the origin, heading 0 (a bridge and an engine at layer 15).
    zv::BattleShip& Ship(const std::vector<zvtest::Cell>& cells) {
        zv::ShipDesign& design = *g().ships.working;
        design = zv::ShipDesign{};
        for (const zvtest::Cell& c : cells) design.cells[c.layer][c.row][c.column] = {1, c.type, {}};
        design.cells[15][0][0] = {1, zvtest::kEngine, {}};
        design.cells[15][0][1] = {1, zvtest::kBridge, {}};
        zv::BuildFromEditor(g(), 0, 0.0f);
        return g().ships[0];
    }

    // Runs the motion as the battle loop does (while framesLeft is not 0); returns the frames it took.
    int Run(int limit = 1000) {
        int frames = 0;
        while (ship().mechanism.framesLeft != 0 && frames < limit) {
            zv::AdvanceMechanism(g(), 0);
            ++frames;
        }
        return frames;
    }

    const float* Offset(int l, int r, int c) { return ship().cells[l][r][c].offset; }
};

void ExpectAt(const float* offset, float x, float y, float z) {
    EXPECT_NEAR(offset[0], x, 1e-3f);
    EXPECT_NEAR(offset[1], y, 1e-3f);
    EXPECT_NEAR(offset[2], z, 1e-3f);
}

struct ParseCase {
    const char* params;
    int result;
    zv::MovingPart part;
};

TEST(MovingPartParams, NineFieldsMissingOnesReadZeroBadOnesStopTheBlock) {
    const ParseCase cases[] = {
        {"0:1:1:1:0:30:0:60:0", 0, {0, {1, 1, 1}, {0.0f, 30.0f, 0.0f}, 60, 0}},
        {"3:-2:5:0:1.5:-2:4e1:10:7", 0, {3, {-2, 5, 0}, {1.5f, -2.0f, 40.0f}, 10, 7}},
        {" 1 : 2 :3:4:5:6:7:8:9:not read", 0, {1, {2, 3, 4}, {5.0f, 6.0f, 7.0f}, 8, 9}},
        {"1:0:1:0", 0, {1, {0, 1, 0}, {0.0f, 0.0f, 0.0f}, 1, 0}},     // the rest reads 0; frames 1
        {"", 0, {0, {0, 0, 0}, {0.0f, 0.0f, 0.0f}, 1, 0}},
        {"2::0:0:5", 0, {2, {0, 0, 0}, {5.0f, 0.0f, 0.0f}, 1, 0}},    // an empty field is 0
        {"2:0:0:0:10:0:0:-4:-5", 0, {2, {0, 0, 0}, {10.0f, 0.0f, 0.0f}, 1, 0}},
        {"0:0:0:0:abc:0:0:10:0", -1, {}},
        {"0:0:0:0:1x:0:0:10:0", -1, {}},
        {"0:0:0:0:1e999:0:0:10:0", -1, {}},
        {"0:0:0:0:nan:0:0:10:0", -1, {}},
        {"0:0:0:0:0:0:0:40000:0", -1, {}},
        {"0:0:0:0:0:0:0:10:99999", -1, {}},
        {"99999:0:0:0:0:0:0:10:0", -1, {}},
        {"0:0:0:0:\x82\x4f:0:0:10:0", -1, {}},  // a full-width digit
        {"-:0", -1, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.params);
        zv::MovingPart part;
        ASSERT_EQ(zv::ParseMovingPart(c.params, part), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(part.step, c.part.step);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(part.selector[k], c.part.selector[k]);
            EXPECT_FLOAT_EQ(part.move[k], c.part.move[k]);
        }
        EXPECT_EQ(part.frames, c.part.frames);
        EXPECT_EQ(part.delay, c.part.delay);
    }
}

TEST(MovingPartParams, SelectorsPickIndicesFromTheActingBlock) {
    struct Case {
        int selector, own, index;
        bool selected;
    } cases[] = {
        {1, 3, 3, true},  {1, 3, 2, false},  {1, 3, 15, true},   // the block and everything above
        {2, 3, 3, true},  {2, 3, 4, false},  {2, 3, 0, true},    // the block and everything below
        {2, 0, 9, true},                                          // -0 is 0: everything
        {0, 7, 0, true},  {0, 7, 15, true},                       // everything
        {5, 0, 4, false}, {5, 0, 5, true},                        // s >= 0: indices >= s
        {-4, 9, 4, true}, {-4, 9, 5, false}, {-4, 9, 0, true},   // s < 0: indices <= |s|
    };
    for (const auto& c : cases)
        EXPECT_EQ(zv::MechanismSelects(c.selector, c.own, c.index), c.selected)
            << c.selector << " " << c.own << " " << c.index;
}

TEST(Mechanism, SlideStepsAddUpToTheDistanceAfterTheFramesAndPlayTheBlocksSound) {
    MechGame mg;
    mg.Params(kLift0, "0:1:1:2:12:30:-6:10:0");  // layers >= 1, rows >= 1, columns <= 1
    zv::BattleShip& s = mg.Ship({{1, 1, 1, kLift0}, {1, 2, 0, zvtest::kHull}, {3, 1, 1, zvtest::kHull},
                                 {1, 1, 2, zvtest::kHull}, {0, 1, 1, zvtest::kHull}, {1, 0, 1, zvtest::kHull}});
    zv::StartMechanism(mg.g(), 0, 0, 0);
    EXPECT_EQ(s.mechanism.framesLeft, 10);
    EXPECT_EQ(mg.Plays(s.cells[1][1][1].sound), 1);
    for (int f = 1; f <= 10; ++f) {
        zv::AdvanceMechanism(mg.g(), 0);
        ExpectAt(mg.Offset(1, 2, 0), 30.0f + 1.2f * f, 60.0f + 3.0f * f, -0.6f * f);
    }
    EXPECT_EQ(s.mechanism.framesLeft, 0);
    ExpectAt(mg.Offset(1, 1, 1), 42.0f, 60.0f, 24.0f);
    ExpectAt(mg.Offset(3, 1, 1), 102.0f, 60.0f, 24.0f);
    // Not selected: column 2, layer 0, row 0.
    ExpectAt(mg.Offset(1, 1, 2), 30.0f, 30.0f, 60.0f);
    ExpectAt(mg.Offset(0, 1, 1), 0.0f, 30.0f, 30.0f);
    ExpectAt(mg.Offset(1, 0, 1), 30.0f, 0.0f, 30.0f);
    // No block acts at step 1: the sequence stops there.
    EXPECT_EQ(s.mechanism.step, 1);
    EXPECT_EQ(mg.Plays(s.cells[1][1][1].sound), 1);
}

TEST(Mechanism, ATurnMovesCellsStraightToTheirTurnedPlaceAndTurnsThemEvenly) {
    MechGame mg;
    mg.Params(kTurner, "0:0:0:0:0:90:0:30:0");
    zv::BattleShip& s = mg.Ship({{2, 0, 2, kTurner}, {2, 0, 5, zvtest::kHull}, {4, 0, 2, zvtest::kHull}});
    zv::StartMechanism(mg.g(), 0, 0, 0);
    // About the vertical through the turner at (60, 0, 60): (60, 0, 150) goes to (150, 0, 60),
    // (120, 0, 60) to (60, 0, 0).
    for (int f = 1; f <= 30; ++f) {
        zv::AdvanceMechanism(mg.g(), 0);
        ExpectAt(mg.Offset(2, 0, 5), 60.0f + 3.0f * f, 0.0f, 150.0f - 3.0f * f);
        ExpectAt(mg.Offset(4, 0, 2), 120.0f - 2.0f * f, 0.0f, 60.0f - 2.0f * f);
        EXPECT_NEAR(s.cells[2][0][5].rotation[1], kPi / 60.0f * f, 1e-4f);
        EXPECT_NEAR(s.cells[2][0][5].rotation[0], 0.0f, 1e-6f);
    }
    EXPECT_EQ(s.mechanism.framesLeft, 0);
    ExpectAt(mg.Offset(2, 0, 2), 60.0f, 0.0f, 60.0f);  // the pivot stays
    // Turns about x and z go the same way, in that order.
    MechGame xz;
    xz.Params(kTurner, "0:0:0:0:90:0:90:1:0");
    xz.Ship({{0, 0, 0, kTurner}, {0, 1, 0, zvtest::kHull}, {1, 0, 0, zvtest::kHull}});
    zv::StartMechanism(xz.g(), 0, 0, 0);
    xz.Run();
    // (0, 30, 0): about x by 90 to (0, 0, -30), which the turn about z leaves there.
    ExpectAt(xz.Offset(0, 1, 0), 0.0f, 0.0f, -30.0f);
    // (30, 0, 0): the turn about x leaves it; about z by 90 to (0, 30, 0).
    ExpectAt(xz.Offset(1, 0, 0), 0.0f, 30.0f, 0.0f);
}

TEST(Mechanism, DelayWaitsBeforeTheMotion) {
    MechGame mg;
    mg.Params(kLift0, "0:0:0:0:0:8:0:4:5");
    zv::BattleShip& s = mg.Ship({{0, 0, 0, kLift0}});
    zv::StartMechanism(mg.g(), 0, 0, 0);
    EXPECT_EQ(s.mechanism.delay, 5);
    for (int f = 0; f < 5; ++f) {
        zv::AdvanceMechanism(mg.g(), 0);
        ExpectAt(mg.Offset(0, 0, 0), 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(s.mechanism.framesLeft, 4);
    }
    EXPECT_EQ(mg.Run(), 4);
    ExpectAt(mg.Offset(0, 0, 0), 0.0f, 8.0f, 0.0f);
}

TEST(Mechanism, StepsRunForwardThenBackWithTheMotionsNegated) {
    MechGame mg;
    mg.Params(kLift0, "0:0:0:0:0:30:0:3:0");   // step 0: everything up 30
    mg.Params(kLift0 + 1, "1:0:0:1:60:0:0:2:0"); // step 1: columns >= its own (2) 60 along x
    zv::BattleShip& s = mg.Ship({{0, 0, 0, kLift0}, {0, 0, 2, kLift0 + 1}, {0, 0, 4, zvtest::kHull}});
    zv::Mechanism& m = s.mechanism;
    // The transformation weapon forward: StartMechanism(0, 0), then step 0 and direction 0.
    zv::StartMechanism(mg.g(), 0, 0, 0);
    m.step = 0;
    m.direction = 0;
    EXPECT_EQ(mg.Run(), 5);
    EXPECT_EQ(m.step, 2);
    ExpectAt(mg.Offset(0, 0, 0), 0.0f, 30.0f, 0.0f);
    ExpectAt(mg.Offset(0, 0, 4), 60.0f, 30.0f, 120.0f);
    // Backward: step - 1, StartMechanism(1, step), direction 1.
    m.step = static_cast<std::int16_t>(m.step - 1 < 1 ? 0 : m.step - 1);
    zv::StartMechanism(mg.g(), 0, 1, m.step);
    m.direction = 1;
    EXPECT_EQ(mg.Run(), 5);
    EXPECT_EQ(m.step, 0);
    ExpectAt(mg.Offset(0, 0, 0), 0.0f, 0.0f, 0.0f);
    ExpectAt(mg.Offset(0, 0, 2), 0.0f, 0.0f, 60.0f);
    ExpectAt(mg.Offset(0, 0, 4), 0.0f, 0.0f, 120.0f);
}

TEST(Mechanism, StepsChainUpToTenThenTheSequenceEndsAtZero) {
    MechGame mg;
    std::vector<zvtest::Cell> cells;
    for (int k = 0; k <= 10; ++k) {
        char params[64];
        std::snprintf(params, sizeof params, "%d:0:0:0:0:1:0:1:0", k);
        mg.Params(kLift0 + k, params);
        cells.push_back({0, 0, k, kLift0 + k});
    }
    zv::BattleShip& s = mg.Ship(cells);
    zv::StartMechanism(mg.g(), 0, 0, 0);
    std::vector<int> steps;
    for (int f = 0; f < 20 && s.mechanism.framesLeft != 0; ++f) {
        zv::AdvanceMechanism(mg.g(), 0);
        steps.push_back(s.mechanism.step);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
    EXPECT_EQ(s.mechanism.framesLeft, 0);
    ExpectAt(mg.Offset(0, 0, 7), 0.0f, 11.0f, 210.0f);
    // Every acting block played its sound once.
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(mg.Plays(s.cells[0][0][k].sound), 1) << k;
}

TEST(Mechanism, BlocksOfTheSameStepAddTheirMotions) {
    MechGame mg;
    mg.Params(kLift0, "0:0:0:0:10:0:0:5:0");   // everything 10 along x
    mg.Params(kTurner, "0:1:0:0:0:0:0:5:0");   // nothing turns, but it acts at step 0 too
    mg.Params(kMute, "0:1:0:0:0:20:0:5:0");    // layers >= 2 up 20
    zv::BattleShip& s = mg.Ship({{0, 0, 0, kLift0}, {2, 0, 0, kMute}, {3, 0, 3, zvtest::kHull},
                                 {1, 0, 3, zvtest::kHull}, {5, 0, 0, kTurner}});
    zv::StartMechanism(mg.g(), 0, 0, 0);
    EXPECT_EQ(mg.Run(), 5);
    ExpectAt(mg.Offset(3, 0, 3), 100.0f, 20.0f, 90.0f);  // both
    ExpectAt(mg.Offset(2, 0, 0), 70.0f, 20.0f, 0.0f);
    ExpectAt(mg.Offset(1, 0, 3), 40.0f, 0.0f, 90.0f);    // the first only
    EXPECT_EQ(s.cells[2][0][0].sound, -1);                 // a block without a sound acts silently
}

TEST(Mechanism, ABlockWithBadParamsDoesNotMove) {
    MechGame mg;
    mg.Params(kLift0, "0:0:0:0:0:abc:0:5:0");
    zv::BattleShip& s = mg.Ship({{0, 0, 0, kLift0}, {0, 0, 1, zvtest::kHull}});
    zv::StartMechanism(mg.g(), 0, 0, 0);
    EXPECT_EQ(s.mechanism.framesLeft, 0);
    EXPECT_EQ(mg.Plays(s.cells[0][0][0].sound), 0);
    zv::AdvanceMechanism(mg.g(), 0);
    ExpectAt(mg.Offset(0, 0, 1), 0.0f, 0.0f, 30.0f);
    // Out of range slots are ignored.
    zv::StartMechanism(mg.g(), -1, 0, 0);
    zv::AdvanceMechanism(mg.g(), 41);
}

TEST(Mechanism, TheTransformationWeaponStartsItThroughGunnery) {
    MechGame mg;
    zv::Game& g = mg.g();
    zv::GunneryOf(g).hooks.startMechanism = zv::StartMechanism;
    mg.Params(kLift0, "0:0:0:0:0:30:0:3:0");
    zv::BattleShip& s = mg.Ship({{0, 0, 0, kLift0}, {0, 0, 1, zvtest::kGun}});
    ASSERT_EQ(s.weaponCount, 1);
    zv::WeaponMount& m = s.mounts[0];
    m.def.WeaponType = zv::WeaponTransform;
    m.def.Barrels = 1;
    auto fire = [&](float speed) {
        m.def.MuzzleSpeed = speed;
        m.burstLeft = 0;
        zv::FireWeapon(g, 0, 0.0f, 0.0f, 0, m.model, 0);
    };
    fire(1.0f);
    EXPECT_EQ(s.mechanism.framesLeft, 3);
    zv::AdvanceMechanism(g, 0);
    fire(0.0f);  // ignored while the motion runs
    EXPECT_EQ(s.mechanism.direction, 0);
    mg.Run();
    ExpectAt(mg.Offset(0, 0, 1), 0.0f, 30.0f, 30.0f);
    EXPECT_EQ(s.mechanism.step, 1);
    fire(0.0f);
    EXPECT_EQ(s.mechanism.direction, 1);
    mg.Run();
    ExpectAt(mg.Offset(0, 0, 1), 0.0f, 0.0f, 30.0f);
    EXPECT_EQ(s.mechanism.step, 0);
}

}  // namespace
