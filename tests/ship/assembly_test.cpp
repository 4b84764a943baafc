// Ship assembly on small known ships: sums, kind, weapon order, bounds, enclosed blocks, figures
// and the sortie check.
#include "ship/assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kit/headless/headless_backend.h"
#include "data/table_fixture.h"
#include "ship/figures.h"
#include "ship_fixture.h"

namespace {

using zvtest::ShipGame;
using namespace zvtest;

TEST(Assembly, SumsKindAndPowerOfASmallShip) {
    ShipGame s;
    s.Put(0, 0, 0, kHull);
    s.Put(0, 0, 1, kGun);
    s.Put(0, 0, 2, kEngine);
    s.Put(0, 0, 3, kBridge);
    s.Put(0, 0, 4, kMagazine);
    s.Put(0, 0, 5, kTank);
    s.Put(0, 0, 6, kArmour);
    std::strcpy(s.working().name, "Fuso");
    const zv::BattleShip& ship = s.Build();
    EXPECT_FLOAT_EQ(ship.weight, 100 + 50 + 80 + 40 + 60 + 30 + 200);
    EXPECT_FLOAT_EQ(ship.engineOutput, 3.0f);
    // The seven weights add up to 560. Scaled by 0.1 and multiplied by 0.00019 they cost 0.01064,
    // which leaves about 2.98936 of the engine's 3.0.
    EXPECT_FLOAT_EQ(ship.power, static_cast<float>(3.0 - 560 * 0.1 * 0.00019));
    EXPECT_EQ(ship.kind, 0);
    EXPECT_EQ(ship.liveBlocks, 7);
    EXPECT_EQ(ship.turretBlocks, 1);
    EXPECT_EQ(ship.deflectorBlocks, 1);
    EXPECT_EQ(ship.leavesWake, 1);
    EXPECT_EQ(ship.inUse, 1);
    EXPECT_EQ(ship.blockListCount, 7);
    EXPECT_EQ(ship.lineBlockCount[0][3], 1);
    EXPECT_EQ(ship.lineTurnCount[0][3], 1);
    EXPECT_EQ(ship.cells[0][0][4].explosivePower, 50.0f);
    EXPECT_EQ(ship.cells[0][0][2].animKind, 1);
    EXPECT_EQ(ship.explosiveBlocks, 1);
    EXPECT_NE(ship.namePlate, -1);
}

// Power is worked out again as blocks are added, with the kind known at that moment, so the same
// blocks in another column order give another figure. With the engine in column 0 and the cockpit
// in column 1, the ship becomes kind 1 only after the last recompute: the weight of 100 costs
// 0.0019 and the power stays near 2.9981 instead of 90.
TEST(Assembly, PowerUsesTheKindOfEarlierCommandBlocks) {
    // Cells are set up layer by layer, row by row, column by column.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> columnsAndTypes;
        float power;
        int kind;
    } cases[] = {
        {"engine then cockpit: the last recompute still saw a surface ship",
         {{0, kEngine}, {1, kCockpit}}, static_cast<float>(3.0 - 100 * 0.1 * 0.00019), 1},
        {"cockpit first: aircraft power", {{0, kCockpit}, {1, kEngine}}, 90.0f, 1},
        {"a block after the cockpit sees the new kind", {{0, kEngine}, {1, kCockpit}, {2, kHull}}, 90.0f, 1},
        {"no engine", {{0, kHull}, {1, kBridge}}, 0.0f, 0},
    };
    for (const Case& c : cases) {
        ShipGame s;
        for (auto [column, type] : c.columnsAndTypes) s.Put(2, 3, column, type);
        const zv::BattleShip& ship = s.Build();
        EXPECT_FLOAT_EQ(ship.power, c.power) << c.what;
        EXPECT_EQ(ship.kind, c.kind) << c.what;
    }
}

// Each placed block gets its own copies of its row's model and sound; each barrel its own gun sounds.
TEST(Assembly, BlocksAndBarrelsGetTheirOwnModelsAndSounds) {
    ShipGame s;
    kit::Kit& kit = s.hg.kit();
    // SoundInfo is asked of the headless backend, so the cast is valid only while the fixture's
    // kit runs on that backend.
    auto& backend = static_cast<kit::HeadlessBackend&>(kit.GetBackend());
    s.hg.dir.Write("Media/Model/Engine.mqo", zvtest::Mqo(true));
    s.hg.dir.Write("Media/Snd/Engine.wav", zvtest::Wav());
    zv::BlockDef& engine = *s.g().tables.blocks.Find(kEngine);
    engine.Model = kit.LoadModel("Media\\Model\\Engine.mqo");
    engine.Sound = kit.LoadSound("Media\\Snd\\Engine.wav", true);
    engine.SoundRadius = 700.0f;
    // Checked first because the comparisons further down are of the not-equal kind: with an
    // invalid handle in the row, a copy that differs from it would prove nothing.
    ASSERT_NE(engine.Model, kit::kInvalid);
    ASSERT_NE(engine.Sound, kit::kInvalid);
    zv::CannonDef& gun = s.g().tables.cannons.defs.at(0);
    gun.FireSound = kit.LoadSound("Media\\Snd\\Engine.wav", true);
    gun.SecondSound = kit.LoadSound("Media\\Snd\\Engine.wav", true);
    s.g().settings.SeVolume = 50;  // x 2.55 = 127.5: the kit takes 127

    s.Put(2, 1, 3, kEngine);
    s.Put(2, 1, 4, kEngine);
    s.Put(0, 0, 0, kGun);
    // The position is set before the build because the sounds are placed while the blocks are set
    // up. BuildFromEditor works directly on slot 5 and keeps the position it finds there.
    zv::BattleShip& ship = s.g().ships[5];
    ship.position[0] = 1000.0f;
    zv::BuildFromEditor(s.g(), 5, 0.0f);

    const zv::ShipCell& a = ship.cells[2][1][3];
    const zv::ShipCell& b = ship.cells[2][1][4];
    EXPECT_NE(a.model, kit::kInvalid);
    EXPECT_NE(a.model, engine.Model);
    EXPECT_NE(a.model, b.model);
    for (const zv::ShipCell* cell : {&a, &b}) {
        ASSERT_NE(cell->sound, kit::kInvalid);
        EXPECT_NE(cell->sound, engine.Sound);
        const auto* info = backend.SoundInfo(cell->sound);
        ASSERT_NE(info, nullptr);
        EXPECT_FLOAT_EQ(info->radius, 700.0f);
        EXPECT_EQ(info->volume, 127);
    }
    EXPECT_NE(a.sound, b.sound);
    // Placed at the block: layer x 30, row x 30, column x 30 from the ship's origin.
    const auto* at = backend.SoundInfo(a.sound);
    // 1000 from the ship plus 2 x 30 for layer 2; row 1 gives 30 and column 3 gives 90.
    EXPECT_FLOAT_EQ(at->x, 1060.0f);
    EXPECT_FLOAT_EQ(at->y, 30.0f);
    EXPECT_FLOAT_EQ(at->z, 90.0f);
    // A block whose row has no sound gets none.
    EXPECT_EQ(ship.cells[0][0][0].sound, kit::kInvalid);

    ASSERT_EQ(ship.weaponCount, 1);
    const zv::WeaponMount& m = ship.mounts[0];
    for (int barrel = 0; barrel < 3; ++barrel)
        for (int sound : {m.fireSounds[barrel], m.secondSounds[barrel]}) {
            ASSERT_NE(sound, kit::kInvalid) << barrel;
            // A barrel holding the table's own handle would let a reset of this slot free the
            // sound that later builds copy from.
            EXPECT_NE(sound, gun.FireSound);
            EXPECT_NE(sound, gun.SecondSound);
            const auto* info = backend.SoundInfo(sound);
            ASSERT_NE(info, nullptr);
            EXPECT_FLOAT_EQ(info->radius, 5024.0f);
            EXPECT_EQ(info->volume, 127);
        }
    EXPECT_NE(m.fireSounds[0], m.fireSounds[1]);
    EXPECT_EQ(m.fireSounds[3], kit::kInvalid);

    // A reset frees every copy, and the table's own sounds stay.
    const int copy = a.sound;
    // The handle was copied out beforehand because `a` refers to the cell inside the slot, which
    // the reset rewrites. Afterwards the backend answers null for the freed copy.
    zv::ResetSlot(s.g(), 5, 0);
    EXPECT_EQ(backend.SoundInfo(copy), nullptr);
    EXPECT_NE(backend.SoundInfo(engine.Sound), nullptr);
}

TEST(Assembly, AnAircraftLeavesNoWake) {
    ShipGame s;
    s.Put(0, 3, 0, kCockpit);
    s.Put(0, 3, 1, kEngine);
    const zv::BattleShip& ship = s.Build();
    EXPECT_EQ(ship.leavesWake, 0);
    // A rebuild settles the wake by the kind alone; a later bounds pass gives an aircraft with a
    // block in row 0 (it touches the water) its wake.
    s.Put(0, 0, 0, kHull);
    EXPECT_EQ(s.Build().leavesWake, 0);
    zv::ComputeBounds(s.g());
    EXPECT_EQ(s.g().ships[0].leavesWake, 1);
}

// Weapon numbers run down from the highest column, then the highest row, then the highest layer.
// The three guns in column 3 show the ties: row 9 comes before row 1, and within row 9 layer 9
// comes before layer 2. The order in which the blocks were placed plays no part.
TEST(Assembly, WeaponsAreNumberedFromTheHighestColumnThenRow) {
    ShipGame s;
    s.Put(5, 1, 3, kGun);
    s.Put(2, 9, 3, kGun);
    s.Put(9, 9, 3, kGun);
    s.Put(0, 0, 12, kGun);
    s.Put(0, 0, 0, kDummyGun);
    const zv::BattleShip& ship = s.Build();
    ASSERT_EQ(ship.weaponCount, 5);
    const int expected[5][3] = {{0, 0, 12}, {9, 9, 3}, {2, 9, 3}, {5, 1, 3}, {0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ship.weaponLayer[i], expected[i][0]) << i;
        EXPECT_EQ(ship.weaponRow[i], expected[i][1]) << i;
        EXPECT_EQ(ship.weaponColumn[i], expected[i][2]) << i;
        EXPECT_EQ(ship.weaponOfCell[expected[i][0]][expected[i][1]][expected[i][2]], i);
    }
    EXPECT_EQ(ship.mounts[0].cannon, 0);
    EXPECT_STREQ(ship.mounts[0].def.Name, "Gun");
    EXPECT_EQ(ship.mounts[0].def.Barrels, 3);
    EXPECT_EQ(ship.mounts[0].reloadTime, 60);
    EXPECT_FLOAT_EQ(ship.mounts[0].barScale, 100.0f / 60.0f);
    // The turret whose name matches no cannon still holds a mount, without gun data.
    EXPECT_EQ(ship.mounts[4].cannon, -1);
    EXPECT_EQ(ship.mounts[4].def.Barrels, 0);
    // Without a cannon there is no reload time to divide by, and the scale must be 0 rather than
    // infinity.
    EXPECT_EQ(ship.mounts[4].barScale, 0.0f);
    // Four real guns of three barrels each make 12; the turret without a cannon adds none.
    EXPECT_EQ(zv::ComputeFigures(s.g(), 0).barrels, 12);
}

// A ship has room for ten mounts, handed out from the highest column down. The guns in columns 10
// to 1 get one and column 0 goes without: its cell maps to -1, though it still counts among the
// turret blocks.
TEST(Assembly, AnEleventhTurretGetsNoMount) {
    ShipGame s;
    for (int c = 0; c < 11; ++c) s.Put(0, 0, c, kGun);
    const zv::BattleShip& ship = s.Build();
    EXPECT_EQ(ship.weaponCount, 10);
    EXPECT_EQ(ship.turretBlocks, 11);
    EXPECT_EQ(ship.weaponColumn[0], 10);
    EXPECT_EQ(ship.weaponColumn[9], 1);
    EXPECT_EQ(ship.weaponOfCell[0][0][0], -1);
}

TEST(Assembly, BoundsCoverTheVisibleBlocks) {
    ShipGame s;
    s.Put(0, 0, 0, kHull);
    s.Put(2, 1, 3, kMagazine);
    const zv::BattleShip& ship = s.Build();
    // Blocks at offsets (0, 0, 0) and (60, 30, 90) span a diagonal of about 112.25, and the reach
    // is three times that, about 336.7.
    EXPECT_FLOAT_EQ(ship.reach, std::sqrt(60.0f * 60 + 30 * 30 + 90 * 90) * 3);
    EXPECT_FLOAT_EQ(ship.centre[0], 30.0f);
    // On the row axis `centre` is 30, not the midpoint: the rows span 0 to 30 and their midpoint
    // of 15 is held in `middle`. The other two axes do use the midpoint, 60 / 2 and 90 / 2.
    EXPECT_FLOAT_EQ(ship.centre[1], 30.0f);
    EXPECT_FLOAT_EQ(ship.centre[2], 45.0f);
    EXPECT_FLOAT_EQ(ship.middle[1], 15.0f);
    EXPECT_EQ(ship.explosiveBlocks, 1);
}

// A solid 3 x 3 x 3 cube from (l, r, c) with its centre block of type `centre`.
void Cube(ShipGame& s, int l0, int r0, int c0, int filler = kHull) {
    // All 27 cells get the same block, the inner one included. A test that wants another inner
    // cell or wall block changes it after this call.
    for (int l = 0; l < 3; ++l)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s.Put(l0 + l, r0 + r, c0 + c, filler);
}

TEST(Assembly, EnclosedBlocksAreMarkedAndLeftOutOfTheBounds) {
    ShipGame s;
    Cube(s, 1, 1, 1);
    const zv::BattleShip& ship = s.Build();
    EXPECT_EQ(ship.cells[2][2][2].state, -1);
    int enclosed = 0;
    for (auto& layer : ship.cells)
        for (auto& row : layer)
            for (auto& cell : row) enclosed += cell.state == -1;
    EXPECT_EQ(enclosed, 1);

    // A glass neighbour does not close it in; a cube on the grid's face is never marked.
    ShipGame glass;
    Cube(glass, 1, 1, 1);
    // (2, 3, 2) is the middle of the cube's row 3 face and a direct neighbour of the inner cell.
    // One glass block there is enough to keep that cell at state 0.
    glass.Put(2, 3, 2, kGlass);
    EXPECT_EQ(glass.Build().cells[2][2][2].state, 0);

    ShipGame face;
    Cube(face, 0, 0, 0);
    face.Put(0, 1, 1, kHull);
    // The cell at layer 0 has blocks on its five sides within the grid, but none can lie at layer
    // -1, so it stays unmarked. The inner cell at (1, 1, 1) has all six neighbours and is marked.
    EXPECT_EQ(face.Build().cells[0][1][1].state, 0);
    EXPECT_EQ(face.g().ships[0].cells[1][1][1].state, -1);

    // An empty cell closed in on all six sides is marked too, and counts in no bounds.
    ShipGame hollow;
    Cube(hollow, 4, 4, 4);
    hollow.working().cells[5][5][5] = {};
    const zv::BattleShip& h = hollow.Build();
    EXPECT_EQ(h.cells[5][5][5].state, -1);
    // The outer blocks lie at offsets 120 to 180 on each axis. Reach comes from that span of 60,
    // not from the distance to the ship's origin: sqrt(3 x 60 x 60) is about 103.9, and three
    // times that is about 311.8.
    EXPECT_FLOAT_EQ(h.reach, std::sqrt(3.0f * 60 * 60) * 3);
}

TEST(Assembly, SumParamsAndThePanelFigures) {
    ShipGame s;
    s.Put(0, 0, 0, kGun);
    s.Put(0, 0, 1, kGun);
    s.Put(0, 0, 2, kEngine);
    s.Put(0, 0, 3, kBridge);
    s.Put(0, 0, 4, kMagazine);
    s.Put(0, 0, 5, kTank);
    s.Put(0, 0, 6, kTank);
    std::strcpy(s.working().name, "Test");
    s.Build();
    // Index 0 is filler, so that the array lines up with `which` from 1 to 5. Two guns at 2.5 give
    // the 5.0 and two tanks at 4.0 give the 8.0.
    const double expected[6] = {0, 5.0, 1.5, 1.0, 10.0, 8.0};
    for (int which = 1; which <= 5; ++which) EXPECT_DOUBLE_EQ(zv::SumParams(s.g(), 0, which), expected[which]);
    EXPECT_EQ(zv::SumParams(s.g(), 0, 6), 0.0);
    EXPECT_EQ(zv::SumParams(s.g(), 99, 1), 0.0);

    const auto lines = zv::FigurePanel(s.g(), 0);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].label, "============");
    EXPECT_EQ(lines[1].label, "Test");
    EXPECT_EQ(lines[2].label, "排水量");
    EXPECT_EQ(lines[2].value, "34.0t");  // 340 t of blocks x 0.1
    EXPECT_EQ(lines[4].value, "砲塔:2基 6門");
    EXPECT_EQ(lines[5].value, "5.0t");
    EXPECT_EQ(lines[6].value, "10.0t");
    EXPECT_EQ(lines[7].value, "1.5t");
    EXPECT_EQ(lines[8].value, "8.0t");
    char speed[32];
    // Speed is the power times 30: 340 x 0.1 x 0.00019 is 0.00646, so 2.99354 x 30 prints as
    // 89.8kt.
    std::snprintf(speed, sizeof speed, "%.1fkt", (3.0f - 340 * 0.1f * 0.00019f) * 30.0f);
    EXPECT_EQ(lines[3].value, speed);
}

// JudgeSortie reports the first step that fails, so each case has to pass the steps before its
// own. A magazine supplies 10 and a gun uses 2.5: five guns need 12.5 and fail step 4, four need
// exactly 10 and pass it. A tank holds 4 and an engine uses 1.5: three engines need 4.5, too much
// for kTank but not for kTank45.
TEST(Assembly, FirstFailingSortieStep) {
    const char* const kNoCommand = "司令部が存在しません。|配置して下さい。";
    const char* const kNoTurret = "砲塔が存在しません。|配置して下さい。";
    const char* const kNoMagazine = "弾薬庫が存在しません。|配置して下さい。";
    const char* const kSmallMagazine = "弾薬庫の容量が不足してます。|増設して下さい。";
    const char* const kNoEngine = "主機関が存在しません。|移動が不可能ですが、|よろしいですか？";
    const char* const kNoTank = "燃料槽が存在しません。|配置して下さい。";
    const char* const kSmallTank = "燃料槽の容量が不足してます。|増設して下さい。";
    struct Case {
        const char* what;
        std::vector<int> blocks;  // placed along one row
        int step;
        bool question;
        const char* message;
    } cases[] = {
        {"nothing", {}, 1, false, kNoCommand},
        {"only a command block", {kBridge}, 2, false, kNoTurret},
        {"no magazine", {kBridge, kGun}, 3, false, kNoMagazine},
        {"too small a magazine", {kBridge, kGun, kGun, kGun, kGun, kGun, kMagazine}, 4, false, kSmallMagazine},
        {"supply equal to use", {kBridge, kGun, kGun, kGun, kGun, kMagazine}, 5, true, kNoEngine},
        {"no engine", {kBridge, kGun, kMagazine}, 5, true, kNoEngine},
        {"no fuel tank", {kBridge, kGun, kMagazine, kEngine}, 7, false, kNoTank},
        {"too small a tank", {kBridge, kGun, kMagazine, kEngine, kEngine, kEngine, kTank}, 8, false, kSmallTank},
        {"storage equal to use", {kBridge, kGun, kMagazine, kEngine, kEngine, kEngine, kTank45}, 0, false, nullptr},
        {"storage above use", {kBridge, kGun, kMagazine, kEngine, kTank}, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        ShipGame s;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) s.Put(0, 0, static_cast<int>(i), c.blocks[i]);
        s.Build();
        const zv::SortieVerdict v = zv::JudgeSortie(s.g(), 0);
        EXPECT_EQ(v.step, c.step) << c.what;
        EXPECT_EQ(v.question, c.question) << c.what;
        // Even a step that is only a question has result 1 here, since nobody has answered it yet;
        // SortieCheck is the call that asks and can turn it into 0.
        EXPECT_EQ(v.result, c.step == 0 ? 0 : 1) << c.what;
        if (c.message)
            EXPECT_STREQ(v.message, c.message) << c.what;
        else
            EXPECT_EQ(v.message, nullptr) << c.what;
    }
}

TEST(Assembly, TooHeavyForItsEnginesAsksTheQuestion) {
    ShipGame s;
    s.Put(0, 0, 0, kBridge);
    s.Put(0, 0, 1, kGun);
    s.Put(0, 0, 2, kMagazine);
    s.Put(0, 0, 3, kEngine);
    s.Put(0, 0, 4, kTank);
    // 3 units of output carry 3 / 0.000019 t; armour blocks of 200 t push past it.
    for (int l = 1; l < 16; ++l)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) s.Put(l, r, c, kArmour);
    const zv::BattleShip& ship = s.Build();
    // The 3840 armour blocks weigh 768,000 t, well past the limit of about 157,895 t. The formula
    // would give roughly -11.6, and the power is held at 0 instead.
    EXPECT_EQ(ship.power, 0.0f);
    const zv::SortieVerdict v = zv::JudgeSortie(s.g(), 0);
    EXPECT_EQ(v.step, 6);
    EXPECT_TRUE(v.question);
    EXPECT_STREQ(v.message, "排水量に対して出力が少なく|移動が不可能ですが、|よろしいですか？");
}

TEST(Assembly, SortieQuestionAnswers) {
    struct Case {
        const char* what;
        std::string script;
        int result;
    } cases[] = {
        {"Return takes the preselected No", "50 key RETURN down\n51 key RETURN up\n", 1},
        {"Yes sorties without an engine", "50 key LEFT down\n51 key LEFT up\n55 key RETURN down\n56 key RETURN up\n", 0},
    };
    for (const Case& c : cases) {
        // The keys are scripted before the call because SortieCheck returns only once the question
        // is answered.
        ShipGame s(c.script);
        s.Put(0, 0, 0, kBridge);
        s.Put(0, 0, 1, kGun);
        s.Put(0, 0, 2, kMagazine);
        s.Build();
        EXPECT_EQ(zv::SortieCheck(s.g(), 0), c.result) << c.what;
    }
    // A bridge alone fails step 2, which is a plain message and no question. Return closes it and
    // the result stays 1.
    ShipGame plain("50 key RETURN down\n51 key RETURN up\n");
    plain.Put(0, 0, 0, kBridge);
    plain.Build();
    EXPECT_EQ(zv::SortieCheck(plain.g(), 0), 1);
}

TEST(Assembly, ResetEmptiesTheSlotAndKeepsMotionOnRequest) {
    ShipGame s;
    s.Put(0, 0, 0, kGun);
    zv::BattleShip& ship = s.Build(6);
    ship.position[0] = 500.0f;
    // The last argument 1 keeps the motion while the blocks, weapons and plate go; 0, used further
    // down, clears the position as well. `ship` refers to the slot itself and so stays usable
    // through resets and builds.
    zv::ResetSlot(s.g(), 6, 1);
    EXPECT_EQ(ship.position[0], 500.0f);
    EXPECT_EQ(ship.liveBlocks, 0);
    EXPECT_EQ(ship.weaponCount, 0);
    EXPECT_EQ(ship.namePlate, -1);
    EXPECT_EQ(ship.cells[0][0][0].present, 0);
    EXPECT_EQ(ship.cells[0][0][0].model, -1);
    EXPECT_FLOAT_EQ(ship.cells[3][4][5].offset[2], 150.0f);

    s.Build(6);
    ship.position[0] = 500.0f;
    zv::ResetSlot(s.g(), 6, 0);
    EXPECT_EQ(ship.position[0], 0.0f);
    zv::ResetSlot(s.g(), 99, 0);  // out of range: nothing
}

TEST(Assembly, CatalogueBuildReturnsThePrice) {
    ShipGame s;
    zv::BattleShip& staging = *s.g().ships.staging;
    staging.cells[0][0][0].present = 1;
    staging.cells[0][0][0].blockType = kGun;
    staging.cells[0][0][1].present = 1;
    staging.cells[0][0][1].blockType = kHull;
    staging.cells[0][0][2].present = 1;
    staging.cells[0][0][2].blockType = 77;  // unknown: empty, no price
    std::strcpy(staging.name, "Start\r\n");
    staging.side = 3;
    // With -1 the staging ship is built. The return value is the price, 25 for the gun and the
    // hull together, and the line end after the name is cut off on the way.
    EXPECT_EQ(zv::BuildFromCatalogue(s.g(), 7, -1), 25);
    const zv::BattleShip& ship = s.g().ships[7];
    EXPECT_STREQ(ship.name, "Start");
    EXPECT_EQ(ship.side, 3);
    EXPECT_EQ(ship.liveBlocks, 2);
    EXPECT_EQ(ship.weaponCount, 1);
    EXPECT_EQ(zv::BuildFromCatalogue(s.g(), 7, 5), 0);  // no such carried ship
}

TEST(Assembly, CarriedShipsAreReadWithTheCannonTable) {
    ShipGame s;
    s.hg.dir.Write("plane.dat", Header(2015041803) + RawGrid({{0, RawCell{1, kCockpit, {}}},
                                                               {1, RawCell{1, kEngine, {}}}}) +
                                    "\r\nPlaneInFile\r\n\r\n1\r\nData\r\n");
    // The reader has to be installed before the list is parsed, because the parse is handed
    // readCarriedShip as it is at that moment.
    zv::InstallCarriedShipReader(s.g());
    zv::ParseCannonList("Cannon,Launcher,-5,600,1,5,plane.dat,10,5,1,Media\\f.wav,Media\\s.wav,0,0,0\r\n"
                        "Cannon,Launcher2,-5,600,1,5,missing.dat,10,5,1,Media\\f.wav,Media\\s.wav,0,0,0\r\n",
                        s.g().tables.cannons, nullptr, s.g().tables.readCarriedShip);
    // Only the first row's file exists, so one carried ship is stored although two rows ask for
    // one. Its name comes from the list row, not from the file.
    ASSERT_EQ(s.g().ships.carried.size(), 1u);
    EXPECT_EQ(s.g().tables.cannons.CarriedShipCount, 1);
    EXPECT_EQ(zv::BuildFromCatalogue(s.g(), 8, 0), 40);
    EXPECT_STREQ(s.g().ships[8].name, "Launcher");
    EXPECT_EQ(s.g().ships[8].kind, 1);
}

TEST(Assembly, BattleDamageNeverCarriesOver) {
    ShipGame s;
    s.Put(0, 0, 0, kBridge);
    s.Put(0, 0, 1, kGun);
    std::strcpy(s.working().name, "Mutsu");
    s.Build(0);
    // The backup must be taken before the damage below. The rebuild then uses neither the slot's
    // battle state nor the editor's working design.
    zv::BackUpDesign(s.g(), 0);
    // The battle knocks a block out and the editor's copy is changed meanwhile.
    s.g().ships[0].cells[0][0][1].present = 0;
    s.g().ships[0].liveBlocks = 1;
    s.working().cells[0][0][2] = {1, kHull, {}};
    zv::RebuildFromBackup(s.g(), 0);
    const zv::BattleShip& ship = s.g().ships[0];
    // Two is the bridge and the gun again; 1 would mean that the damage was kept, 3 that the
    // editor's new hull got in.
    EXPECT_EQ(ship.liveBlocks, 2);
    EXPECT_EQ(ship.cells[0][0][1].present, 1);
    EXPECT_EQ(ship.cells[0][0][2].present, 0);
    EXPECT_EQ(ship.weaponCount, 1);
    EXPECT_STREQ(ship.name, "Mutsu");
}

TEST(Assembly, BuildingAtSeaTurnsTheOffsetsWithTheShip) {
    ShipGame s;
    s.Put(1, 0, 0, kHull);
    s.Put(0, 0, 2, kHull);
    s.Build(3);
    zv::BattleShip& ship = s.g().ships[3];
    ship.rotation[1] = 1.5707964f;
    ship.position[0] = 1000.0f;
    zv::BuildFromEditor(s.g(), 3, 1.5707964f);
    EXPECT_EQ(ship.position[0], 1000.0f);  // motion kept
    // A quarter turn takes the layer offset (30, 0, 0) to (0, 0, -30) and the column offset (0, 0,
    // 60) to (60, 0, 0). The angle is not exact in float, hence the tolerance.
    EXPECT_NEAR(ship.cells[1][0][0].offset[0], 0.0f, 1e-4);
    EXPECT_NEAR(ship.cells[1][0][0].offset[2], -30.0f, 1e-4);
    EXPECT_NEAR(ship.cells[0][0][2].offset[0], 60.0f, 1e-4);
    EXPECT_NEAR(ship.cells[0][0][2].offset[2], 0.0f, 1e-4);
}

TEST(Assembly, ReleaseShipsEmptiesEverySlot) {
    ShipGame s;
    s.hg.dir.Write("Media/Img/Menu/" + std::string(reinterpret_cast<const char*>(u8"艦名.png")), "not a picture");
    s.Put(0, 0, 0, kGun);
    std::strcpy(s.working().name, "Ise");
    for (int slot : {0, 20, 40}) s.Build(slot);
    s.g().ships[40].position[1] = 12.0f;
    zv::ReleaseShips(s.g());
    for (int slot : {0, 20, 40}) {
        EXPECT_EQ(s.g().ships[slot].liveBlocks, 0);
        EXPECT_EQ(s.g().ships[slot].namePlate, -1);
        EXPECT_EQ(s.g().ships[slot].cells[0][0][0].present, 0);
    }
    EXPECT_EQ(s.g().ships[40].position[1], 0.0f);
    EXPECT_EQ(s.g().ships.plateLoaded[0], 0);
}

TEST(Assembly, NamePlate) {
    ShipGame s;
    zv::BattleShip& ship = s.g().ships[9];
    zv::BuildNamePlate(s.g(), "", 9, -1, 0);
    EXPECT_EQ(ship.namePlate, -1);
    for (int style = 0; style < 3; ++style) {
        s.g().settings.NameType = style;
        // With -1 as the fourth argument the call also stores the name in the ship. The plate
        // measures 256 x 128 in each of the three styles.
        zv::BuildNamePlate(s.g(), "長門", 9, -1, 0);
        EXPECT_NE(ship.namePlate, -1);
        EXPECT_EQ(ship.namePlateShown, 1);
        EXPECT_STREQ(ship.name, "長門");
        int w = 0, h = 0;
        ASSERT_TRUE(s.hg.kit().ImageSize(ship.namePlate, w, h));
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 128);
    }
    // An online player's plate leaves the slot's name alone.
    zv::BuildNamePlate(s.g(), "Other", 9, 1, 0);
    EXPECT_STREQ(ship.name, "長門");
}

}  // namespace

namespace {

TEST(Assembly, ParameterNumbersThatAreNoNumbersReadAsZero) {
    struct Case {
        const char* params;
        double first, second;
    };
    // The two parameters are parted by a colon and judged one by one: "4:inf" keeps the 4 and
    // turns only the second into 0. 1e999 is beyond the range of a double, so it gives 0 as well,
    // and an empty text gives 0 twice.
    const Case cases[] = {
        {"3:1.5", 3.0, 1.5}, {"nan:2", 0.0, 2.0}, {"4:inf", 4.0, 0.0}, {"1e999:-nan", 0.0, 0.0}, {"", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(zv::FirstParam(c.params), c.first) << c.params;
        EXPECT_DOUBLE_EQ(zv::SecondParam(c.params), c.second) << c.params;
    }
}

}  // namespace
