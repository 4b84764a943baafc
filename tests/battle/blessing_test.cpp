// The blessing: what each modifier does to the player's ship, which values are left out, and that
// a sortie uses a pending blessing up once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/game.h"
#include "app/headless_game.h"
#include "battle/battle.h"

namespace {

// Two present blocks (one worn), a cell without a block, a 200 output engine, two guns.
std::unique_ptr<zv::BattleShip> Ship() {
    auto s = std::make_unique<zv::BattleShip>();
    s->cells[1][1][1].present = 1;
    s->cells[1][1][1].durability = 100;
    s->cells[1][1][2].present = 1;
    // With the 1.5 modifier this would reach 45000, past 32767, so it exercises the cap, while the
    // block at 100 shows the plain product of 150.
    s->cells[1][1][2].durability = 30000;
    s->cells[1][1][3].present = 0;
    s->cells[1][1][3].durability = 50;
    s->kind = 0;
    s->weight = 1000.0f;
    s->engineOutput = 200.0f;
    // Output less a weight term of 1000 * 0.1 * 0.00019 = 0.019, so power starts at 199.981 and
    // has to follow engineOutput when a blessing changes it.
    s->power = 200.0f - 1000.0f * 0.1f * 0.00019f;
    s->weaponCount = 2;
    for (int w = 0; w < 2; ++w) {
        s->mounts[w].def.Charge = 10.0f;
        s->mounts[w].def.ReloadFrames = 120;
        s->mounts[w].reloadTime = 120;
        // This is 100 divided by the reload frames, so it must change together with the reload:
        // 100/120 here, 100/60 once the reload is halved.
        s->mounts[w].barScale = 100.0f / 120.0f;
        s->mounts[w].def.Spread = 4.0f;
    }
    return s;
}

TEST(Blessing, EachModifierChangesItsOwnFigures) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // In order, the entries multiply durability, engine output, charge, reload frames and
        // spread, and 0 stands for not set. The last two only reduce: 0.5 takes a reload of 120 to
        // 60 and 0.25 takes a spread of 4 to 1.
        float bless[zv::BlessCount];
        int durability, worn;  // the two present blocks after
        float engine, charge;
        int reload;
        float spread;
    } cases[] = {
        {"nothing set", {0, 0, 0, 0, 0}, 100, 30000, 200, 10, 120, 4},
        {"sturdier blocks, capped at the field's range", {1.5f, 0, 0, 0, 0}, 150, 32767, 200, 10, 120, 4},
        {"a stronger engine", {0, 2, 0, 0, 0}, 100, 30000, 400, 10, 120, 4},
        {"heavier shells", {0, 0, 1.25f, 0, 0}, 100, 30000, 200, 12.5f, 120, 4},
        {"a faster reload and a tighter spread", {0, 0, 0, 0.5f, 0.25f}, 100, 30000, 200, 10, 60, 1},
        {"reducers of 1 or more change nothing", {0, 0, 0, 1.0f, 3.0f}, 100, 30000, 200, 10, 120, 4},
        {"negative and not-a-number modifiers are left out", {-1, nan, -2, nan, -0.5f}, 100, 30000, 200, 10, 120, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ApplyBless changes the ship in place, so a shared ship would carry one case's factors
        // into the next.
        auto s = Ship();
        zv::ApplyBless(c.bless, *s);
        EXPECT_EQ(s->cells[1][1][1].durability, c.durability);
        EXPECT_EQ(s->cells[1][1][2].durability, c.worn);
        EXPECT_EQ(s->cells[1][1][3].durability, 50);  // no block there
        EXPECT_FLOAT_EQ(s->engineOutput, c.engine);
        // The weight term must not be scaled with the engine. Doubling gives 400 - 0.019 =
        // 399.981; doubling the finished power would give 399.962, which misses by far more than
        // the tolerance.
        EXPECT_NEAR(s->power, c.engine - 1000.0f * 0.1f * 0.00019f, 1e-3);
        for (int w = 0; w < 2; ++w) {
            EXPECT_FLOAT_EQ(s->mounts[w].def.Charge, c.charge);
            EXPECT_EQ(s->mounts[w].def.ReloadFrames, c.reload);
            EXPECT_EQ(s->mounts[w].reloadTime, c.reload);
            EXPECT_FLOAT_EQ(s->mounts[w].barScale, 100.0f / static_cast<float>(c.reload));
            EXPECT_FLOAT_EQ(s->mounts[w].def.Spread, c.spread);
        }
    }
}

TEST(Blessing, ASortieUsesAPendingBlessingUpOnce) {
    zvtest::HeadlessGame h("", false);
    zv::Game& g = h.g();
    zv::BattleShip& player = g.ships[g.run.PlayerShipSlot];
    player.engineOutput = 100.0f;
    // A modifier alone does nothing: UseBless is still 0, so the first call must return false and
    // leave the engine at 100.
    g.campaign.Bless[1] = 2.0f;

    EXPECT_FALSE(zv::ApplyBlessingAtSortie(g));  // none pending
    EXPECT_FLOAT_EQ(player.engineOutput, 100.0f);

    g.campaign.UseBless = 1;
    EXPECT_TRUE(zv::ApplyBlessingAtSortie(g));
    EXPECT_FLOAT_EQ(player.engineOutput, 200.0f);
    EXPECT_EQ(g.campaign.UseBless, 0);

    // The doubled output stays on the ship, so applying the blessing again would show up here as
    // 400.
    EXPECT_FALSE(zv::ApplyBlessingAtSortie(g));  // the next sortie goes without
    EXPECT_FLOAT_EQ(player.engineOutput, 200.0f);
}

}  // namespace
