// Entering and leaving a battle on the headless kit: what one battle leaves behind must not reach
// the next, the view the battle starts with, and the cursor kept through the game's cursor record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/spine.h"
#include "battle/battle.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "campaign/sea_fixture.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"

namespace {

using zvtest::Lines;
using zvtest::SeaGame;
using zvtest::ShipBlock;

kit::HeadlessBackend& Backend(SeaGame& sea) { return static_cast<kit::HeadlessBackend&>(sea.hg.kit().GetBackend()); }

// Writes "Data/Sea/<name>.txt": the player's ship at (0, 0, 0) and an enemy far off, after `extra`.
std::string WriteSea(SeaGame& sea, const std::string& name, std::vector<std::string> extra) {
    for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0, {"@PosShip16,0,0,0"})) extra.push_back(l);
    for (const auto& l : ShipBlock("Data\\Ship\\Small.dat", 1, {"@PosShip16,3000,0,3000"})) extra.push_back(l);
    sea.hg.dir.Write("Data/Sea/" + name + ".txt", "zvSea,1,0\r\n" + Lines(extra));
    return "Data\\Sea\\" + name + ".txt";
}

void Frames(zv::Game& g, int n) {
    for (int i = 0; i < n; ++i) {
        g.kit.ProcessMessages();
        zv::ReadKeys(g, g.keys);
        zv::StepWorld(g);
        g.kit.Flip();
    }
}

// A triangle (0,0,0) (10,0,0) (0,10,0) for the sky and water files.
const char* kTriangleMqo =
    "Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\nMaterial 1 {\r\n\t\"m\" col(1 1 1 1)\r\n}\r\n"
    "Object \"o\" {\r\n\tvisible 15\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t10 0 0\r\n\t\t0 10 0\r\n\t}\r\n"
    "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";

TEST(BattleEntry, ASecondBattleStartsCleanOfTheFirst) {
    SeaGame sea;
    zv::Game& g = sea.g();
    sea.hg.dir.Write("Media/shell.mqo", kTriangleMqo);
    const std::string first = WriteSea(sea, "first", {"@SetCam,1,2,3,0,0"});
    const std::string second = WriteSea(sea, "second", {});
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, first), 0);
    EXPECT_FLOAT_EQ(g.battle.camera.eye[0], 1.0f) << "the first mission's camera start";
    EXPECT_FLOAT_EQ(g.battle.camera.eye[2], 3.0f);
    zv::EnterBattle(g);
    Frames(g, 5);

    // What the first battle leaves running: a dive to the depth limit, an item's timed effect about
    // to end, a shell in flight, an effect and a smoke emitter.
    g.ships[0].lastLimitHeight = -30.0f;
    g.items.timed = zv::TimedEffect{1, 5, 0};
    zv::Shell& shell = zv::GunneryOf(g).shells[0];
    shell.inUse = 1;
    shell.model = g.kit.LoadModel("Media\\shell.mqo");
    ASSERT_NE(shell.model, kit::kInvalid);
    const int shellModel = shell.model;
    ASSERT_GE(zv::SpawnEffectQuiet(g, 1, 0.0f, 0.0f, 0.0f), 0);
    ASSERT_GE(zv::StartSmoke(g, 1, 0, 0, 0), 0);

    // Loading the next sea frees the battle's tables.
    g.mission.ShipCount = 0;
    zv::LoadSea(g, second, 0, 0);
    for (const zv::Shell& s : zv::GunneryOf(g).shells) EXPECT_EQ(s.inUse, 0);
    kit::Vec3 lo, hi;
    EXPECT_FALSE(g.kit.ModelBounds(shellModel, lo, hi)) << "the shell's model was released";
    EXPECT_EQ(zv::LiveEffects(g), 0);
    for (const zv::SmokeEmitter& e : g.effects.emitters) EXPECT_LE(e.timer, 0);
    EXPECT_EQ(g.mission.setup.cameraSet, 0) << "the second mission names no camera";

    // Its sortie starts behind the player's ship, with no height message silenced and no item
    // effect of the last battle.
    zv::BeginSortie(g);
    zv::EnterBattle(g);
    const zv::BattleShip& p = g.ships[0];
    EXPECT_FLOAT_EQ(g.battle.camera.eye[2], p.position[2] + p.centre[2] - 420.0f * std::cos(p.rotation[1]));
    EXPECT_FLOAT_EQ(p.lastLimitHeight, 0.0f);
    EXPECT_EQ(g.items.timed.framesLeft, 0);
    Frames(g, 10);
    EXPECT_EQ(std::strstr(g.battle.lastMessage, "効果の終了"), nullptr) << g.battle.lastMessage;
}

TEST(BattleEntry, ASummaryReadLeavesABattlePausedInTheHarborAlone) {
    SeaGame sea;
    zv::Game& g = sea.g();
    sea.hg.dir.Write("Media/shell.mqo", kTriangleMqo);
    const std::string battle = WriteSea(sea, "battle", {});
    const std::string listed = WriteSea(sea, "listed", {"@Title,next"});
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, battle), 0);
    zv::Shell& shell = zv::GunneryOf(g).shells[0];
    shell.inUse = 1;
    shell.model = g.kit.LoadModel("Media\\shell.mqo");
    ASSERT_GE(zv::SpawnEffectQuiet(g, 1, 0.0f, 0.0f, 0.0f), 0);
    const int smoke = zv::StartSmoke(g, 1, 0, 0, 0);
    ASSERT_GE(smoke, 0);
    zv::LoadSea(g, listed, 1, 0);  // the mission list reads the seas while the battle waits
    EXPECT_EQ(zv::GunneryOf(g).shells[0].inUse, 1);
    EXPECT_EQ(zv::LiveEffects(g), 1);
    EXPECT_GT(g.effects.emitters[smoke].timer, 0);
}

TEST(BattleEntry, TheBattleStartsWithTheViewTheSeaFogAndTheSkyScaledToTheViewDistance) {
    SeaGame sea;
    zv::Game& g = sea.g();
    for (int n = 0; n <= 3; ++n) sea.hg.dir.Write("Media/Model/sky" + std::to_string(n) + ".mqo", kTriangleMqo);
    for (int n = 1; n <= 4; ++n) sea.hg.dir.Write("Media/Model/water" + std::to_string(n) + ".mqo", kTriangleMqo);
    g.settings.ViewFar = 3000.0f;
    g.settings.FogEnd = 2900.0f;
    const std::string path = WriteSea(sea, "t", {"@SeaRealTime", "@SeaSetFogStartEndRewite,100,1500"});
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, path), 0);
    zv::EnterBattle(g);
    EXPECT_FLOAT_EQ(Backend(sea).lastView.farPlane, 3000.0f);
    EXPECT_FLOAT_EQ(Backend(sea).lastState3D.fogStart, 100.0f);
    EXPECT_FLOAT_EQ(Backend(sea).lastState3D.fogEnd, 1500.0f);
    // The clock's sky comes scaled 19 across; at a view distance of 3000 it must reach 5.7 x 10.
    const int sky = g.mission.setup.skyModel;
    ASSERT_NE(sky, kit::kInvalid);
    g.kit.SetModelPosition(sky, {0.0f, 0.0f, 0.0f});
    g.kit.SetModelRotation(sky, {0.0f, 0.0f, 0.0f});
    g.kit.SetupCollision(sky, 1, 1, 1);
    EXPECT_TRUE(g.kit.CollideSegment(sky, {55.0f, 0.5f, -5.0f}, {55.0f, 0.5f, 5.0f}).hit);
    EXPECT_FALSE(g.kit.CollideSegment(sky, {60.0f, 0.5f, -5.0f}, {60.0f, 0.5f, 5.0f}).hit);
}

TEST(BattleEntry, TheBattleHidesTheCursorThroughTheGamesCursorRecord) {
    // The quit question (No preselected) is answered with X once it has opened.
    SeaGame sea(zvtest::Tap(60, "X"));
    zv::Game& g = sea.g();
    ASSERT_EQ(zv::StartWindow(g), 0);  // installs the activation handler
    const std::string path = WriteSea(sea, "t", {"@SeaSetTimeLimit,1,-100,Data\\Adv\\late.txt"});
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, path), 0);
    zv::EnterBattle(g);
    kit::HeadlessBackend& backend = Backend(sea);
    EXPECT_FALSE(backend.cursorShown);
    EXPECT_EQ(g.run.CursorShown, 0);

    // The window loses and regains the focus: the pointer shows outside, not over the battle.
    backend.queued.activityChanged = true;
    backend.queued.active = false;
    g.kit.ProcessMessages();
    EXPECT_TRUE(backend.cursorShown);
    backend.queued.activityChanged = true;
    backend.queued.active = true;
    g.kit.ProcessMessages();
    EXPECT_FALSE(backend.cursorShown) << "back over the battle";

    // いいえ to the quit question: the pointer hides again, centred on the crosshair.
    backend.warpX = backend.warpY = -1;
    zv::QuitGame(g, 0, "");
    EXPECT_FALSE(backend.cursorShown);
    EXPECT_EQ(backend.warpX, 400);
    EXPECT_EQ(backend.warpY, 300);

    // Leaving the battle gives the pointer back to the screens that follow.
    zv::RunBattle(g);
    EXPECT_EQ(g.run.GameState, zv::HarborEntry);
    EXPECT_EQ(g.run.CursorShown, 1);
    EXPECT_TRUE(backend.cursorShown);
}

}  // namespace
