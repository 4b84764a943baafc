// Block sounds in battle on the headless kit: the loops start at the sortie with the effect volume
// and only with the setting on, follow a moving and turning ship, stop at the end, and a destroyed
// block's sound is gone for good.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/headless/headless_backend.h"
#include "battle/battle_sound.h"
#include "battle/damage.h"
#include "battle/gunnery.h"
#include "campaign/items.h"
#include "battle/motion.h"
#include "ship/ship_fixture.h"
#include "support/wav.h"

namespace zvtest {
namespace {

constexpr float kPi = 3.1415927f;

struct Cell {
    int l, r, c;
};

// A ship game whose engines hum (radius 700) and whose gun has its own fire and impact sounds.
class SoundGame : public ShipGame {
public:
    SoundGame() {
        kit::Kit& kit = hg.kit();
        hg.dir.Write("Media/Snd/Engine.wav", MakeWav(0.2));
        hg.dir.Write("Media/Snd/Gun.wav", MakeWav(0.2));
        zv::BlockDef& engine = *g().tables.blocks.Find(kEngine);
        engine.Sound = kit.LoadSound("Media\\Snd\\Engine.wav", true);
        engine.SoundRadius = 700.0f;
        zv::CannonDef& gun = g().tables.cannons.defs.at(0);
        gun.FireSound = kit.LoadSound("Media\\Snd\\Gun.wav", true);
        gun.SecondSound = kit.LoadSound("Media\\Snd\\Gun.wav", true);
        g().run.GameState = zv::Sortie;
        g().settings.Anime = 0;
    }

    kit::HeadlessBackend& backend() { return static_cast<kit::HeadlessBackend&>(hg.kit().GetBackend()); }
    const kit::HeadlessBackend::Sound& Info(int sound) {
        const auto* info = backend().SoundInfo(sound);
        EXPECT_NE(info, nullptr) << sound;
        static const kit::HeadlessBackend::Sound none;
        return info ? *info : none;
    }
    int SoundOf(int slot, Cell at) { return g().ships[slot].cells[at.l][at.r][at.c].sound; }

    // A hull of five blocks along z (layer 1, row 0), a bridge, an engine at the bow above the hull
    // and one at the stern, built into `slot` and put at (x, 0, z).
    zv::BattleShip& BuildBoat(int slot, float x, float z) {
        working() = zv::ShipDesign{};
        for (int c = 0; c < 5; ++c) Put(1, 0, c, kHull);
        Put(1, 1, 1, kBridge);
        Put(1, 1, 4, kEngine);
        Put(0, 0, 0, kEngine);
        zv::BattleShip& s = Build(slot);
        s.position[0] = x;
        s.position[2] = z;
        return s;
    }
};

constexpr Cell kBow{1, 1, 4};    // offset (30, 30, 120): 120 ahead, 30 to the right, 30 up
constexpr Cell kStern{0, 0, 0};  // at the ship's origin

void ExpectAt(const kit::HeadlessBackend::Sound& s, float x, float y, float z) {
    EXPECT_NEAR(s.x, x, 0.01f);
    EXPECT_NEAR(s.y, y, 0.01f);
    EXPECT_NEAR(s.z, z, 0.01f);
}

// The loops start with the current effect volume (the player may have changed it after the ships
// were built), and nothing starts while the block sound setting is off.
TEST(BattleSound, StartLoopsEveryBlockSoundAtTheEffectVolumeOnlyWithTheSettingOn) {
    struct Case {
        int sfx;
        int seVolume;
        bool playing;
        int volume;  // expected once started
    };
    const Case cases[] = {
        {1, 75, true, 191},  // 75 x 2.55
        {1, 100, true, 254},
        {1, 0, true, 0},
        {0, 100, false, -1},
        // Edited settings: the percentage is held to 0..100 before it is scaled.
        {1, 2000000000, true, 254},
        {1, -5, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "Sfx " << k.sfx << " SeVolume " << k.seVolume);
        SoundGame s;
        s.g().settings.SeVolume = 40;
        s.BuildBoat(0, 0.0f, 0.0f);
        s.BuildBoat(7, 500.0f, 0.0f);
        const int assembled = s.Info(s.SoundOf(0, kBow)).volume;
        s.g().settings.Sfx = k.sfx;
        s.g().settings.SeVolume = k.seVolume;
        zv::StartBlockSounds(s.g());
        for (int slot : {0, 7})
            for (Cell at : {kBow, kStern}) {
                const int sound = s.SoundOf(slot, at);
                ASSERT_NE(sound, kit::kInvalid);
                const auto& info = s.Info(sound);
                EXPECT_EQ(info.playing, k.playing) << slot;
                if (!k.playing) {
                    EXPECT_EQ(info.volume, assembled) << "left as assembled";
                    continue;
                }
                EXPECT_TRUE(info.loop);
                EXPECT_EQ(info.volume, k.volume);
            }
        // Loops keep going however long the battle runs.
        s.backend().UpdateAudio(600000);
        EXPECT_EQ(s.Info(s.SoundOf(0, kBow)).playing, k.playing);
    }
}

// Each loop starts at its own block, where the ship is at the sortie, not where it was built.
TEST(BattleSound, StartPlacesEachLoopAtItsBlock) {
    SoundGame s;
    s.BuildBoat(3, 0.0f, 0.0f);
    zv::BattleShip& ship = s.g().ships[3];
    ship.position[0] = -4000.0f;
    ship.position[1] = 12.0f;
    ship.position[2] = 900.0f;
    zv::StartBlockSounds(s.g());
    ExpectAt(s.Info(s.SoundOf(3, kBow)), -4000.0f + 30.0f, 12.0f + 30.0f, 900.0f + 120.0f);
    ExpectAt(s.Info(s.SoundOf(3, kStern)), -4000.0f, 12.0f, 900.0f);
}

// A moving part's sound belongs to its steps: it does not hum from the start of the battle.
TEST(BattleSound, MovingPartsWaitForTheirSteps) {
    for (int kind : {-5, -6}) {
        SoundGame s;
        zv::BattleShip& ship = s.BuildBoat(0, 0.0f, 0.0f);
        ship.cells[kBow.l][kBow.r][kBow.c].blockKind = static_cast<std::int16_t>(kind);
        zv::StartBlockSounds(s.g());
        EXPECT_FALSE(s.Info(s.SoundOf(0, kBow)).playing) << kind;
        EXPECT_TRUE(s.Info(s.SoundOf(0, kStern)).playing) << kind;
    }
}

// Only the blocks' own loops start: the guns' fire and impact copies play when they fire.
TEST(BattleSound, StartLeavesTheWeaponSoundsAlone) {
    SoundGame s;
    zv::BattleShip& ship = s.BuildBoat(0, 0.0f, 0.0f);
    s.Put(1, 2, 2, kGun);
    s.Build(0);
    ASSERT_EQ(ship.weaponCount, 1);
    zv::StartBlockSounds(s.g());
    const zv::WeaponMount& m = ship.mounts[0];
    int copies = 0;
    for (int b = 0; b < zv::MaxBarrels; ++b)
        for (int sound : {m.fireSounds[b], m.secondSounds[b]}) {
            if (sound == kit::kInvalid) continue;
            ++copies;
            EXPECT_FALSE(s.Info(sound).playing) << b;
        }
    EXPECT_GT(copies, 0);
    EXPECT_TRUE(s.Info(s.SoundOf(0, kBow)).playing);
}

// The loops follow the ship as it sails and turns; another ship's loops stay where they are.
TEST(BattleSound, LoopsFollowAMovingAndTurningShip) {
    SoundGame s;
    zv::BattleShip& ship = s.BuildBoat(0, 1000.0f, 2000.0f);
    s.BuildBoat(5, -300.0f, 0.0f);
    zv::StartBlockSounds(s.g());

    ship.position[0] += 50.0f;
    ship.position[2] -= 70.0f;
    zv::FollowBlockSounds(s.g(), 0);
    ExpectAt(s.Info(s.SoundOf(0, kBow)), 1080.0f, 30.0f, 2050.0f);
    ExpectAt(s.Info(s.SoundOf(0, kStern)), 1050.0f, 0.0f, 1930.0f);

    // A quarter turn to starboard: the bow block is 120 ahead along the new heading and 30 to its
    // right, wherever the ship has got to.
    zv::TurnShip(s.g(), 0, kPi / 2.0f);
    ship.position[0] += 10.0f;
    zv::FollowBlockSounds(s.g(), 0);
    const float h = ship.rotation[1];
    const float ahead[2] = {std::sin(h), std::cos(h)};
    const float right[2] = {std::cos(h), -std::sin(h)};
    ExpectAt(s.Info(s.SoundOf(0, kBow)), 1060.0f + 120.0f * ahead[0] + 30.0f * right[0], 30.0f,
             1930.0f + 120.0f * ahead[1] + 30.0f * right[1]);
    EXPECT_NEAR(s.Info(s.SoundOf(0, kBow)).x, 1180.0f, 0.01f) << "heading +x after the turn";

    // Another quarter turn: the bow now points back the way the ship came.
    zv::TurnShip(s.g(), 0, kPi / 2.0f);
    zv::FollowBlockSounds(s.g(), 0);
    ExpectAt(s.Info(s.SoundOf(0, kBow)), 1060.0f - 30.0f, 30.0f, 1930.0f - 120.0f);

    // Slot 5 was not drawn this frame: its loops are still where they started.
    ExpectAt(s.Info(s.SoundOf(5, kBow)), -270.0f, 30.0f, 120.0f);
}

// An engine closed in by hull blocks on all six sides is not drawn, but its hum still travels with
// the ship.
TEST(BattleSound, AnEnclosedEngineFollowsToo) {
    SoundGame s;
    const Cell engine{2, 2, 2};
    s.Put(2, 2, 2, kEngine);
    for (Cell n : {Cell{1, 2, 2}, Cell{3, 2, 2}, Cell{2, 1, 2}, Cell{2, 3, 2}, Cell{2, 2, 1}, Cell{2, 2, 3}})
        s.Put(n.l, n.r, n.c, kHull);
    s.Put(2, 0, 2, kBridge);
    zv::BattleShip& ship = s.Build(0);
    ASSERT_EQ(ship.cells[2][2][2].state, -1) << "the engine should be enclosed";
    zv::StartBlockSounds(s.g());
    EXPECT_TRUE(s.Info(s.SoundOf(0, engine)).playing);
    ship.position[0] = 333.0f;
    ship.position[2] = -444.0f;
    zv::FollowBlockSounds(s.g(), 0);
    ExpectAt(s.Info(s.SoundOf(0, engine)), 333.0f + 60.0f, 60.0f, -444.0f + 60.0f);
}

TEST(BattleSound, FollowIgnoresSlotsOutsideTheTable) {
    SoundGame s;
    s.BuildBoat(0, 0.0f, 0.0f);
    zv::StartBlockSounds(s.g());
    for (int slot : {-1, zv::ShipSlotTotal, 1000}) zv::FollowBlockSounds(s.g(), slot);
    ExpectAt(s.Info(s.SoundOf(0, kBow)), 30.0f, 30.0f, 120.0f);
}

// The end of the battle stops every loop of every ship; the copies stay for the next sortie.
TEST(BattleSound, StopEndsEveryLoopAndKeepsTheCopies) {
    SoundGame s;
    s.BuildBoat(0, 0.0f, 0.0f);
    s.BuildBoat(40, 100.0f, 0.0f);
    zv::StartBlockSounds(s.g());
    zv::StopBlockSounds(s.g());
    std::vector<int> sounds;
    for (int slot : {0, 40})
        for (Cell at : {kBow, kStern}) sounds.push_back(s.SoundOf(slot, at));
    for (int sound : sounds) {
        ASSERT_NE(sound, kit::kInvalid);
        EXPECT_FALSE(s.Info(sound).playing) << sound;
    }
    zv::StartBlockSounds(s.g());
    for (int sound : sounds) EXPECT_TRUE(s.Info(sound).playing) << sound;
}

// The ship's set of sounding cells holds every block with a sound copy; following through it puts
// each loop where following every listed block does, before and after a block has gone, and never
// touches the handle of the lost block's freed copy.
TEST(BattleSound, TheSoundingCellsFollowAsEveryListedBlockDoes) {
    SoundGame s;
    zv::BattleShip& ship = s.BuildBoat(0, 100.0f, 200.0f);
    ship.initialBlocks = ship.liveBlocks;
    int sounding = 0;
    for (int l = 0; l < zv::ShipGrid; ++l)
        for (int r = 0; r < zv::ShipGrid; ++r)
            for (int c = 0; c < zv::ShipGrid; ++c) {
                const bool has = ship.cells[l][r][c].sound != kit::kInvalid;
                EXPECT_EQ(ship.soundCells.Has(l, r, c), has) << l << r << c;
                sounding += has;
            }
    EXPECT_EQ(sounding, 2);
    zv::StartBlockSounds(s.g());
    ASSERT_EQ(zv::DestroyBlock(s.g(), 0, kStern.l, kStern.r, kStern.c, 1, 1, zv::CausePenetration, 0), 1);
    EXPECT_TRUE(ship.soundCells.Has(kStern.l, kStern.r, kStern.c)) << "a set may name a cell that lost its sound";
    s.hg.dir.Write("splash.wav", MakeWav(0.5));
    const int splash = s.hg.kit().LoadSound("splash.wav", true);  // takes the freed handle
    s.hg.kit().SetSoundPosition(splash, -9.0f, -9.0f, -9.0f);
    zv::TurnShip(s.g(), 0, 0.7f);
    float at[2][3];
    for (int plain = 0; plain < 2; ++plain) {
        s.g().battle.plainSearches = plain;
        ship.position[0] += 25.0f;
        zv::FollowBlockSounds(s.g(), 0);
        const auto& bow = s.Info(s.SoundOf(0, kBow));
        at[plain][0] = bow.x - ship.position[0];
        at[plain][1] = bow.y;
        at[plain][2] = bow.z - ship.position[2];
        ExpectAt(s.Info(splash), -9.0f, -9.0f, -9.0f);
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(at[0][k], at[1][k]);
}

// A destroyed block's sound copy is deleted; the battle's loops never touch its old handle again,
// even once another sound has taken that handle.
TEST(BattleSound, ADestroyedBlocksSoundIsGone) {
    SoundGame s;
    zv::BattleShip& ship = s.BuildBoat(0, 0.0f, 0.0f);
    ship.initialBlocks = ship.liveBlocks;
    zv::StartBlockSounds(s.g());
    const int old = s.SoundOf(0, kBow);
    ASSERT_EQ(zv::DestroyBlock(s.g(), 0, kBow.l, kBow.r, kBow.c, 1, 1, zv::CausePenetration, 0), 1);
    EXPECT_EQ(s.SoundOf(0, kBow), kit::kInvalid);
    const auto* gone = s.backend().SoundInfo(old);
    EXPECT_TRUE(gone == nullptr || !gone->used) << "the copy is deleted";

    // A splash loaded now takes the freed handle; the ship's loops leave it alone.
    s.hg.dir.Write("splash.wav", MakeWav(0.5));
    const int splash = s.hg.kit().LoadSound("splash.wav", true);
    ASSERT_EQ(splash, old) << "the headless kit reuses the freed handle";
    s.hg.kit().SetSoundPosition(splash, -9.0f, -9.0f, -9.0f);
    s.hg.kit().PlaySound(splash, kit::Play::Background, true);
    ship.position[0] = 500.0f;
    zv::FollowBlockSounds(s.g(), 0);
    ExpectAt(s.Info(splash), -9.0f, -9.0f, -9.0f);
    zv::StopBlockSounds(s.g());
    EXPECT_TRUE(s.Info(splash).playing);
    EXPECT_FALSE(s.Info(s.SoundOf(0, kStern)).playing);
    zv::StartBlockSounds(s.g());
    EXPECT_FALSE(s.Info(splash).loop);
}

// Ships built while the battle runs hum at once: the player's ship rebuilt by the revival item and a
// craft launched from a deck, each with its engines' fresh sound copies.
TEST(BattleSound, ShipsBuiltDuringTheBattleStartTheirLoops) {
    struct Case {
        const char* how;
        int sfx;
    };
    for (const Case k : {Case{"revived", 1}, Case{"launched", 1}, Case{"revived", 0}, Case{"launched", 0}}) {
        SCOPED_TRACE(testing::Message() << k.how << " Sfx " << k.sfx);
        SoundGame s;
        zv::Game& g = s.g();
        g.settings.Sfx = k.sfx;
        s.working() = zv::ShipDesign{};
        s.Put(0, 0, 0, kEngine);
        s.Put(0, 0, 1, kBridge);
        s.Put(0, 0, 2, kGun);
        zv::BattleShip& ship = s.Build(0);
        ship.initialBlocks = ship.liveBlocks;
        ship.position[0] = 400.0f;
        zv::StartBlockSounds(g);
        int slot = 0;
        if (std::string(k.how) == "revived") {
            zv::ParseItemList("Item,救命浮環,Media\\i.png,7,d,0,def,1\r\n", g.items, nullptr);
            g.items.carried[0].itemIndex = 0;
            g.items.carried[0].count = 1;
            ASSERT_EQ(zv::DestroyBlock(g, 0, 0, 0, 1, 0, 0, zv::CauseCharge, 0), 0) << "the item saves the ship";
        } else {
            auto craft = std::make_unique<zv::CarriedShip>();
            craft->design.cells[0][0][0] = zv::DesignCell{};
            for (int c : {0, 1}) {
                craft->design.cells[0][0][c].present = 1;
                craft->design.cells[0][0][c].blockType = c == 0 ? kEngine : kCockpit;
            }
            g.ships.carried.push_back(std::move(craft));
            zv::WeaponMount& m = ship.mounts[0];
            m.def.WeaponType = zv::WeaponCarriedShip;
            m.def.Penetration = 0;  // the carried ship's index
            // The headless ship game loads no block models; a launch needs only a turret handle.
            zv::FireWeapon(g, 0, 0.0f, 0.0f, 0, 0, -1);
            slot = 1;
            ASSERT_GT(g.ships[1].weight, 0.0f) << "the craft is out";
        }
        const int sound = s.SoundOf(slot, Cell{0, 0, 0});
        ASSERT_NE(sound, kit::kInvalid);
        const auto& info = s.Info(sound);
        EXPECT_EQ(info.playing, k.sfx == 1);
        if (k.sfx != 1) continue;
        EXPECT_TRUE(info.loop);
        EXPECT_EQ(info.volume, 191);
        ExpectAt(info, g.ships[slot].position[0], g.ships[slot].position[1], g.ships[slot].position[2]);
    }
}

}  // namespace
}  // namespace zvtest
