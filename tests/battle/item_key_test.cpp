// The battle's I key on the headless kit: it opens the carried items over the running battle, not
// while the pause menu is open or outside the ship camera, and the input that closes the screen
// does not act in the battle.
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "app/headless_game.h"
#include "app/screen.h"
#include "battle/hud.h"
#include "campaign/item_screens.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"

namespace {

using zvtest::Tap;
using zvtest::U8;

class ItemKey : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        game = std::make_unique<zvtest::HeadlessGame>(script);
        Backend().recordDraws = true;
        zv::Game& g = game->g();
        g.battle.CameraMode = 2;
        g.run.GameState = zv::Sortie;
        g.items.defs.resize(1);
        g.items.carried[0].itemIndex = 0;
        g.items.carried[0].count = 2;
        game->kit().SetMouse(400, 300);
    }
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()); }
    bool Opened() {
        for (const auto& op : Backend().drawLog)
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && op.text == U8(u8"装備品")) return true;
        return false;
    }
    // The battle frame's share of the overlays (step 22), up to script frame `until`.
    void RunTo(int until) {
        zv::Game& g = game->g();
        while (static_cast<int>(game->kit().FrameCount()) < until) {
            game->kit().ProcessMessages();
            zv::ReadKeys(g, g.keys);
            zv::ItemScreenKey(g);
            zv::StepPauseMenu(g);
            game->kit().Flip();
        }
    }
    std::unique_ptr<zvtest::HeadlessGame> game;
};

TEST_F(ItemKey, OpensTheCarriedItemsAndTheClosingEscapeDoesNotOpenTheMenu) {
    Start(Tap(5, "I") + Tap(40, "ESCAPE"));
    RunTo(80);
    EXPECT_TRUE(Opened());
    EXPECT_EQ(game->g().battle.MenuOpen, 0) << "the Esc that closed the screen is spent";
}

TEST_F(ItemKey, NotWhileThePauseMenuIsOpenNorOutsideTheShipCamera) {
    struct Case {
        const char* name;
        int menu, camera;
    } cases[] = {{"menu open", 3, 2}, {"free camera", 0, 0}, {"walking camera", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        Start(Tap(5, "I") + Tap(40, "ESCAPE"));
        game->g().battle.MenuOpen = c.menu;
        game->g().battle.CameraMode = c.camera;
        RunTo(20);
        EXPECT_FALSE(Opened());
    }
}

TEST_F(ItemKey, TheWorldRunsOnBehindTheScreenWithoutThePlayersInput) {
    // The mouse wanders and clicks while the screen is open: the camera does not turn with it.
    Start(Tap(5, "I") + "30 mouse 700 120\n31 button left down\n32 button left up\n" + Tap(60, "ESCAPE"));
    zv::Game& g = game->g();
    const float yaw = g.battle.camera.yaw, pitch = g.battle.camera.pitch;
    const int frameBefore = g.battle.frame;
    RunTo(70);
    EXPECT_TRUE(Opened());
    EXPECT_GT(g.battle.frame - frameBefore, 50) << "world frames ran while the screen was open";
    EXPECT_EQ(g.battle.camera.yaw, yaw);
    EXPECT_EQ(g.battle.camera.pitch, pitch);
    EXPECT_EQ(g.battle.MenuOpen, 0);
    EXPECT_FALSE(static_cast<bool>(zv::Hooks().liveWorldFrame)) << "the hook is the screen's only while it is open";
    int x = 0, y = 0;
    game->kit().GetMouse(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

}  // namespace
