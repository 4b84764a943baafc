// The generated models in the built game folder, read through the kit: turrets carry one muzzle
// frame per barrel and recoil once a reload, engines turn, fragile blocks have a destruction
// animation, faces look the right way, the scenery has its parts and the generator repeats itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content_files.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "util/text.h"

namespace {

using zvtest::content::GameFolder;
using zvtest::content::U8;

std::string FirePos(int b) { return "FirePos" + std::to_string(b); }


class Models : public GameFolder {
protected:
    kit::Kit& k() { return hg_.kit(); }

    const zv::CannonDef* CannonOf(const zv::BlockDef& b) {
        return g().tables.cannons.Find(zv::FindCannon(g().tables.cannons, b.Name));
    }

    // Shoots segments at the model's centre from the six sides (and the diagonals) and returns the
    // hits whose front does not face the shooter.
    int BackFacingHits(int model, float reach, std::string& where) {
        kit::Vec3 lo, hi;
        k().ModelBounds(model, lo, hi);
        // A little off the middle, so that no segment runs exactly along an edge.
        const kit::Vec3 c{(lo.x + hi.x) / 2 + 0.0137f, (lo.y + hi.y) / 2 + 0.0291f, (lo.z + hi.z) / 2 - 0.0173f};
        k().SetupCollision(model, 4, 4, 4);
        int bad = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    if (!dx && !dy && !dz) continue;
                    const kit::Vec3 from{c.x + dx * reach, c.y + dy * reach, c.z + dz * reach};
                    const kit::SegmentHit h = k().CollideSegment(model, from, c);
                    const kit::Vec3 dir{c.x - from.x, c.y - from.y, c.z - from.z};
                    if (h.hit && Dot(h.normal, dir) > 0) {
                        ++bad;
                        where += " (" + std::to_string(dx) + "," + std::to_string(dy) + "," + std::to_string(dz) + ")";
                    }
                }
            }
        }
        return bad;
    }
};

TEST_F(Models, EachTurretNamesExactlyOneCannonAndHasAMuzzleFramePerBarrel) {
    const zv::BlockTable& blocks = g().tables.blocks;
    const zv::CannonTable& cannons = g().tables.cannons;
    int turrets = 0;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        if (b.Kind != zv::BlockTurret) continue;
        ++turrets;
        // The editor shows the first cannon whose name occurs in the block's name: only its own may.
        int named = 0;
        for (int c = 0; c < cannons.CannonDefCount; ++c) {
            if (util::FindText(b.Name, cannons.Find(c)->Name) != std::string_view::npos) ++named;
        }
        EXPECT_EQ(named, 1) << U8(b.Name);
        const zv::CannonDef* gun = CannonOf(b);
        ASSERT_NE(gun, nullptr) << U8(b.Name);
        const int barrels = std::abs(gun->Barrels);
        for (int n = 0; n < barrels; ++n) EXPECT_GE(k().FindFrame(b.Model, FirePos(n)), 0) << U8(b.Name) << ' ' << n;
        EXPECT_EQ(k().FindFrame(b.Model, FirePos(barrels)), -1) << U8(b.Name) << ": more muzzles than barrels";
    }
    EXPECT_GE(turrets, 8);
}

TEST_F(Models, GunsRecoilOnceAReloadAndRunOutAgain) {
    const zv::BlockTable& blocks = g().tables.blocks;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        if (b.Kind != zv::BlockTurret || b.AnimMode != 3) continue;
        const zv::CannonDef* gun = CannonOf(b);
        ASSERT_NE(gun, nullptr) << U8(b.Name);
        // Mode 3 sets the time to the reload count: a first animation as long as the reload plays once.
        EXPECT_FLOAT_EQ(k().AnimationTotalTime(b.Model, 0), static_cast<float>(gun->ReloadFrames)) << U8(b.Name);
    }
    // The big guns: the muzzle comes back at the shot and is home again well before the reload ends.
    for (const char* name : {"12.7cm連装砲", "36cm連装砲", "46cm三連装砲"}) {
        int row = -1;
        for (int i = 0; i < blocks.BlockDefCount; ++i) {
            if (std::string(blocks.Find(i)->Name) == name) row = i;
        }
        ASSERT_GE(row, 0) << U8(name);
        const int copy = k().DuplicateModel(blocks.Find(row)->Model);
        const int muzzle = k().FindFrame(copy, "FirePos0");
        ASSERT_EQ(k().AttachAnimation(copy, 0), 0);
        k().SetAnimationTime(copy, 0);
        const float rest = k().FramePosition(copy, muzzle).z;
        k().SetAnimationTime(copy, 3);
        EXPECT_LT(k().FramePosition(copy, muzzle).z, rest - 1.0f) << U8(name);
        k().SetAnimationTime(copy, k().AnimationTotalTime(copy, 0) * 0.5f);
        EXPECT_NEAR(k().FramePosition(copy, muzzle).z, rest, 1e-3f) << U8(name);
        k().DeleteModel(copy);
    }
}

TEST_F(Models, EnginesHaveALoopingScrewAndTheirSound) {
    const zv::BlockTable& blocks = g().tables.blocks;
    int engines = 0;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        if (b.Kind != zv::BlockMainEngine) continue;
        ++engines;
        EXPECT_EQ(b.AnimMode, 2) << U8(b.Name);
        EXPECT_GT(b.SoundRadius, 0.0f) << U8(b.Name);
        ASSERT_GE(k().AnimationCount(b.Model), 1) << U8(b.Name);
        const float total = k().AnimationTotalTime(b.Model, 0);
        EXPECT_GT(total, 0.0f) << U8(b.Name);
        // The screw turns about its hub: a point of it moves during the loop and is back at the end.
        const int copy = k().DuplicateModel(b.Model);
        k().AttachAnimation(copy, 0);
        kit::Vec3 lo, hi;
        k().ModelBounds(copy, lo, hi);
        k().SetupCollision(copy, 4, 4, 4);
        auto probe = [&]() {
            std::vector<kit::HitPolygon> hits;
            int n = 0;
            for (int f = 1; f < k().FrameCount(copy); ++f) {
                const kit::Vec3 p = k().FramePosition(copy, f);
                n += k().CollideSphere(copy, p, 100.0f, hits, 100000);
            }
            float sum = 0;
            for (const kit::HitPolygon& h : hits) sum += h.corner[0].x * 0.37f + h.corner[0].y * 0.61f;
            return sum;
        };
        k().SetAnimationTime(copy, 0);
        k().RefreshCollision(copy);
        const float start = probe();
        k().SetAnimationTime(copy, total * 0.25f);
        k().RefreshCollision(copy);
        EXPECT_GT(std::fabs(probe() - start), 1e-2f) << U8(b.Name) << ": nothing turns";
        k().DeleteModel(copy);
    }
    EXPECT_GE(engines, 4);
}

TEST_F(Models, FragileBlocksAndTurretsHaveADestructionAnimation) {
    const zv::BlockTable& blocks = g().tables.blocks;
    const std::vector<std::string> fragile = {"煙突", "マスト", "艦橋", "塔型艦橋", "探照灯", "救命艇"};
    int found = 0;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        bool wanted = b.Kind == zv::BlockTurret;
        for (const std::string& f : fragile) {
            if (f == b.Name) wanted = true, ++found;
        }
        if (!wanted) continue;
        ASSERT_EQ(k().AnimationCount(b.Model), 2) << U8(b.Name);
        EXPECT_GT(k().AnimationTotalTime(b.Model, 1), 0.0f) << U8(b.Name);
        // The first animation of a still block keeps it as it stands (time never moves in mode 0).
        if (b.AnimMode == 0) {
            EXPECT_GE(k().AnimationTotalTime(b.Model, 0), 1.0f) << U8(b.Name);
        }
    }
    EXPECT_EQ(found, static_cast<int>(fragile.size()));
}

TEST_F(Models, BlockAndPropFacesLookOutwards) {
    const zv::BlockTable& blocks = g().tables.blocks;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        const int copy = k().DuplicateModel(b.Model);
        std::string where;
        EXPECT_EQ(BackFacingHits(copy, 40.0f, where), 0) << U8(b.Name) << where;
        k().DeleteModel(copy);
    }
    for (const char* path : {"Media\\Model\\Shell\\Shell_L.mqo", "Media\\Model\\Shell\\Torpedo.mqo",
                             "Media\\Model\\Shell\\DepthCharge.mqo", "Media\\Model\\Cube.mqo",
                             "Media\\Model\\Harbor\\Lighthouse.mqo", "Media\\Model\\Harbor\\Officer.mqo"}) {
        const int m = k().LoadModel(path);
        ASSERT_NE(m, kit::kInvalid) << path;
        std::string where;
        EXPECT_EQ(BackFacingHits(m, 400.0f, where), 0) << path << where;
        k().DeleteModel(m);
    }
}

TEST_F(Models, TheSkyIsSeenFromInsideAndSeaAndLandFromAbove) {
    for (int n = 0; n < 4; ++n) {
        const std::string path = "Media\\Model\\sky" + std::to_string(n) + ".mqo";
        const int sky = k().LoadModel(path);
        ASSERT_NE(sky, kit::kInvalid) << path;
        k().SetupCollision(sky, 8, 4, 8);
        for (kit::Vec3 dir : {kit::Vec3{1, 0.2f, 0}, kit::Vec3{0, 1, 0}, kit::Vec3{-0.5f, 0.3f, -1}}) {
            const kit::SegmentHit h = k().CollideSegment(sky, {0, 10, 0}, {dir.x * 900, 10 + dir.y * 900, dir.z * 900});
            ASSERT_TRUE(h.hit) << path;
            EXPECT_LT(Dot(h.normal, dir), 0.0f) << path << ": faces the outside";
        }
        k().DeleteModel(sky);
    }
    for (const char* path : {"Media\\Model\\water1.mqo", "Media\\Model\\water3.mqo", "Media\\Model\\Land\\Isle1.mqo",
                             "Media\\Model\\Doc.mqo"}) {
        const int m = k().LoadModel(path);
        ASSERT_NE(m, kit::kInvalid) << path;
        k().SetupCollision(m, 8, 4, 8);
        const kit::SegmentHit h = k().CollideSegment(m, {-300, 2000, -200}, {-300, -100, -200});
        ASSERT_TRUE(h.hit) << path;
        EXPECT_GT(h.normal.y, 0.5f) << path;
        k().DeleteModel(m);
    }
}

TEST_F(Models, SceneryHasItsPartsAtTheAgreedSizes) {
    struct Case {
        const char* path;
        std::vector<std::string> frames;  // first frames in order
        int animations;
        kit::Vec3 minAtMost, maxAtLeast;   // the bounds reach at least this far
        kit::Vec3 minAtLeast, maxAtMost;   // and no further than this
    };
    const float big = 1e9f;
    const Case cases[] = {
        // The sky: a dome of radius 500 and height 300 around the eye.
        {"Media\\Model\\sky2.mqo", {"Sky"}, 0, {-490, -1, -490}, {490, 290, 490}, {-510, -big, -510}, {510, 310, 510}},
        // The sea: a wave layer and a ripple layer just above it, flat.
        {"Media\\Model\\water4.mqo", {"Wave", "Ripple"}, 0, {-490, 0, -490}, {490, 0.4f, 490}, {-big, -0.01f, -big}, {big, 1, big}},
        // The ring lies flat on the water; the column stands on its foot.
        {"Media\\Model\\EF_1.mqo", {"Ring"}, 0, {-1, 0, -1}, {1, 0, 1}, {-big, -0.01f, -big}, {big, 0.01f, big}},
        // (placed 212.5 lower at 2.5 times its size: it must rise from the water to well above it).
        {"Media\\Model\\EF_0.mqo", {"Splash"}, 0, {-30, 85, big}, {30, 125, -big}, {-big, -big, -big}, {big, big, big}},
        // The dock reaches round the building grid (blocks from -15 to 465 on x and z).
        {"Media\\Model\\Doc.mqo", {"Dock"}, 0, {-15, -15, -15}, {465, 480, 465}, {-big, -big, -big}, {big, big, big}},
        // Islands of the agreed widths, with beaches below the sea.
        {"Media\\Model\\Land\\Isle1.mqo", {"Isle1"}, 0, {-1300, -1, -1300}, {1300, 200, 1300}, {-1800, -big, -1800}, {1800, big, 1800}},
        {"Media\\Model\\Land\\Isle2.mqo", {"Isle2"}, 0, {-300, -1, -300}, {300, 50, 300}, {-500, -big, -500}, {500, big, 500}},
        {"Media\\Model\\Land\\Isles3.mqo", {"Isles3"}, 0, {-3400, -1, -3400}, {3400, 100, 3400}, {-4300, -big, -4300}, {4300, big, 4300}},
        // Harbor figures stand about 55 units tall on their feet and wave, salute or hammer.
        {"Media\\Model\\Harbor\\Sailor.mqo", {"Body", "ArmL", "ArmR"}, 1, {big, 0, big}, {-big, 50, -big}, {-big, -0.01f, -big}, {big, 60, big}},
        {"Media\\Model\\Harbor\\Mechanic.mqo", {"Body", "ArmL", "ArmR", "Hammer"}, 1, {big, 0, big}, {-big, 50, -big}, {-big, -0.01f, -big}, {big, 60, big}},
    };
    for (const Case& c : cases) {
        const int m = k().LoadModel(c.path);
        ASSERT_NE(m, kit::kInvalid) << c.path;
        ASSERT_GE(k().FrameCount(m), static_cast<int>(c.frames.size())) << c.path;
        for (std::size_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(k().FrameName(m, static_cast<int>(f)), c.frames[f]) << c.path;
        EXPECT_EQ(k().AnimationCount(m), c.animations) << c.path;
        kit::Vec3 lo, hi;
        ASSERT_TRUE(k().ModelBounds(m, lo, hi));
        EXPECT_LE(lo.x, c.minAtMost.x) << c.path;
        EXPECT_LE(lo.y, c.minAtMost.y) << c.path;
        EXPECT_LE(lo.z, c.minAtMost.z) << c.path;
        EXPECT_GE(hi.x, c.maxAtLeast.x) << c.path;
        EXPECT_GE(hi.y, c.maxAtLeast.y) << c.path;
        EXPECT_GE(hi.z, c.maxAtLeast.z) << c.path;
        EXPECT_GE(lo.x, c.minAtLeast.x) << c.path;
        EXPECT_GE(lo.y, c.minAtLeast.y) << c.path;
        EXPECT_GE(lo.z, c.minAtLeast.z) << c.path;
        EXPECT_LE(hi.x, c.maxAtMost.x) << c.path;
        EXPECT_LE(hi.y, c.maxAtMost.y) << c.path;
        EXPECT_LE(hi.z, c.maxAtMost.z) << c.path;
        k().DeleteModel(m);
    }
}

TEST_F(Models, TheBlockTableCoversEveryKindAndAStartingShip) {
    const zv::BlockTable& blocks = g().tables.blocks;
    ASSERT_GE(blocks.BlockDefCount, 40);
    std::vector<int> perKind(12, 0), atStart(12, 0);
    int granted = 0;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        ASSERT_GE(b.Kind, -6) << U8(b.Name);
        ASSERT_LE(b.Kind, 5) << U8(b.Name);
        ++perKind[b.Kind + 6];
        // A hidden first frame would make the block list draw the block faded.
        EXPECT_EQ(b.FirstFrameVisible, 1) << U8(b.Name);
        if (b.UnlockLevel <= 0) ++atStart[b.Kind + 6];
        if (b.Kind == zv::BlockMagazine || b.Kind == zv::BlockFuelTank) {
            EXPECT_GT(b.ExplosivePower, 0.0f) << U8(b.Name);
        }
        if (b.Kind == -5 || b.Kind == -6) {
            // Moving parts: nine ':' fields (step, three selectors, motion, frames, delay).
            int colons = 0;
            for (const char* p = b.Params; *p; ++p) colons += *p == ':';
            EXPECT_EQ(colons, 8) << U8(b.Name);
        }
        if (b.Encoded) {
            ++granted;
            EXPECT_GT(b.UnlockLevel, zv::kPlainBlockLevelCap) << U8(b.Name) << ": only its mission should grant it";
            EXPECT_NE(b.ExtraText[0], '\0') << U8(b.Name);
        }
    }
    for (int kind = -6; kind <= 5; ++kind) EXPECT_GT(perKind[kind + 6], 0) << "no block of kind " << kind;
    // A ship that passes the sortie check can be built from the start.
    for (int kind : {0, 1, 2, 3, 4, 5}) EXPECT_GT(atStart[kind + 6], 0) << "nothing of kind " << kind << " at level 0";
    EXPECT_GE(granted, 1);
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ModelGenerator, WritesTheSameFilesEveryRun) {
    const std::filesystem::path game = ZV_GAME_DIR;
    const std::filesystem::path tool = game.parent_path() / "tools" / "zvmedia";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no zvmedia at " << tool;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("zv_models_" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch);
    for (const char* run : {"a", "b"}) {
        const std::string cmd = "'" + tool.string() + "' '" + (scratch / run / "Media").string() + "' models";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(scratch / "a")) {
        if (!e.is_regular_file()) continue;
        const std::filesystem::path rel = std::filesystem::relative(e.path(), scratch / "a");
        ++files;
        EXPECT_EQ(ReadAll(e.path()), ReadAll(scratch / "b" / rel)) << rel;
    }
    EXPECT_GT(files, 80);
    std::filesystem::remove_all(scratch);
}

}  // namespace
