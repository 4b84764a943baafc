// Closing the window while the tables load: both readers stop at once and keep the rows read so far.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "support/temp_dir.h"

namespace {

// A headless kit whose window is asked to close from the first frame on.
std::unique_ptr<kit::Kit> ClosingKit(const zvtest::TempDir& dir) {
    dir.Write("close.txt", "0 quit\n");
    auto k = kit::MakeKit(kit::Backends::Headless);
    if (!k || !k->UseInputScript((dir.Path() / "close.txt").string())) return nullptr;
    if (k->Init(kit::StartOptions{}) != 0) return nullptr;
    return k;
}

TEST(TablesWhileClosing, ReadersStopAtOnce) {
    zvtest::TempDir dir;
    auto k = ClosingKit(dir);
    ASSERT_TRUE(k);

    zv::BlockTable blocks;
    zv::ParseBlockList("Block,A,0\r\nTex,B,0\r\nBlock,C,0\r\n", blocks, k.get());
    EXPECT_EQ(blocks.BlockDefCount, 0);
    EXPECT_EQ(blocks.defs.size(), 4u);  // counted and allocated before the pass
    EXPECT_EQ(blocks.Find(0), nullptr);

    zv::CannonTable cannons;
    zv::ParseCannonList("Cannon,G,0,60,1\r\nCannon,H,0,60,2\r\n", cannons, k.get());
    EXPECT_EQ(cannons.CannonDefCount, 0);
    EXPECT_EQ(cannons.defs.size(), 3u);
    EXPECT_EQ(zv::FindCannon(cannons, "G"), -1);
}

}  // namespace
