// The generated images in the built game folder, loaded the way the game loads them: the split
// images cut into their frames, the effect sequences complete with their numbering, and the
// panels the screens place by fixed coordinates at the sizes those coordinates assume.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/kit.h"

namespace {

std::filesystem::path GameFolder() {
#ifdef ZV_GAME_DIR
    return ZV_GAME_DIR;
#else
    // The test runs from <build>/tests; the game folder is <build>/game.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
#endif
}

// A headless kit working in the built game folder.
class GameImages : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path game = GameFolder();
        ASSERT_TRUE(std::filesystem::is_directory(game / "Media" / "Img"))
            << "no generated images in " << game << ": build the media target";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(game);
        kit_ = kit::MakeKit(kit::Backends::Headless);
        kit_->Init(kit::StartOptions{});
    }
    void TearDown() override {
        kit_.reset();
        if (!old_.empty()) std::filesystem::current_path(old_);
    }

    // Width and height of a game path's image; (0, 0) when it does not load.
    std::pair<int, int> Size(const std::string& gamePath) {
        const int image = kit_->LoadImage(gamePath);
        int w = 0, h = 0;
        if (image != kit::kInvalid) kit_->ImageSize(image, w, h);
        kit_->DeleteImage(image);
        return {w, h};
    }

    std::unique_ptr<kit::Kit> kit_;
    std::filesystem::path old_;
};

TEST_F(GameImages, SplitImagesCutExactlyIntoTheFramesTheGameTakes) {
    struct Split {
        const char* path;
        int count, across, w, h;
    };
    const Split splits[] = {
        {"Media\\Img\\Menu\\Bar.png", 2, 1, 128, 32},
        {"Media\\Img\\Menu\\NetLoad.png", 12, 4, 128, 128},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.path);
        const std::vector<int> frames = kit_->LoadImageFrames(s.path, s.count, s.across, s.w, s.h);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(s.count));
        for (int frame : frames) {
            int w = 0, h = 0;
            ASSERT_TRUE(kit_->ImageSize(frame, w, h));
            EXPECT_EQ(w, s.w);
            EXPECT_EQ(h, s.h);
        }
        // Nothing left over beside the frames.
        const int rows = (s.count + s.across - 1) / s.across;
        EXPECT_EQ(Size(s.path), std::make_pair(s.across * s.w, rows * s.h));
    }
}

TEST_F(GameImages, EffectSequencesAreCompleteWithTheirNumbering) {
    struct Sequence {
        const char* pattern;
        int first, last;
    };
    const Sequence sequences[] = {
        {"Media\\Img\\EF_ws\\Ef_ws%04d.png", 11, 120},
        {"Media\\Img\\EF_ws2\\Ef_ws%04d.png", 3, 30},
        {"Media\\Img\\EXP4\\EF_EXP%04d.png", 1, 110},
        {"Media\\Img\\EXP2\\EF_EXP%04d.png", 3, 48},
    };
    for (const Sequence& q : sequences) {
        SCOPED_TRACE(q.pattern);
        char name[128];
        std::pair<int, int> first{0, 0};
        for (int n = q.first - 1; n <= q.last + 1; ++n) {
            std::snprintf(name, sizeof name, q.pattern, n);
            const std::pair<int, int> size = Size(name);
            if (n < q.first || n > q.last) {
                EXPECT_EQ(size, std::make_pair(0, 0)) << name << " lies outside the sequence";
                continue;
            }
            if (n == q.first) first = size;
            EXPECT_EQ(size, first) << name << ": every frame of a sequence has one size";
            EXPECT_TRUE(size.first == 128 || size.first == 256) << name;
            EXPECT_EQ(size.first, size.second) << name;
        }
    }
    EXPECT_GT(Size("Media\\Img\\EF_SM\\bsmoke.png").first, 0);
}

TEST_F(GameImages, PanelsHaveTheSizesTheirScreensPlaceThemBy) {
    struct Expected {
        const char* name;
        int w, h;
    };
    const Expected images[] = {
        // Drawn at (0, 0) over the whole screen.
        {"logo1a.png", 800, 600}, {"logo2.png", 800, 600}, {"TitleMenu.png", 800, 600}, {"TitleMenu1.png", 800, 600},
        {"任務完了.png", 800, 600}, {"任務失敗.png", 800, 600}, {"Back.png", 800, 600}, {"BlockList.png", 800, 600},
        {"MissoinList.png", 800, 600}, {"予定.png", 800, 600}, {"獲得物報告.png", 800, 600}, {"戦果報告.png", 800, 600},
        {"戦況報告.png", 800, 600}, {"SettingMenu.png", 800, 600}, {"EditMenuA.png", 800, 600},
        {"メンテナンスa.png", 800, 600}, {"メンテナンスb.png", 800, 600},
        {"menu1.png", 800, 600}, {"menu2.png", 800, 600}, {"menu3.png", 800, 600}, {"menu4.png", 800, 600},
        // The scene window at (0, 400); the pause menu sliding in 128 wide.
        {"Window.png", 800, 200}, {"SubMenu1a.png", 128, 600},
        // Crosshairs at (336, 236) and the salvo mark at (272, 172): centred on (400, 300).
        {"Crs1.png", 128, 128}, {"Crs2.png", 128, 128}, {"一斉射.png", 256, 256}, {"NetLoad.png", 512, 384},
        // The reload fill is clipped to (reloadTime - counter) x 100 / reloadTime: full at 100 pixels.
        {"装填1.png", 100, 10}, {"装填2.png", 100, 10},
        // The weapon-state box (339, 378)-(484, 434).
        {"兵装大破.png", 145, 56}, {"兵装使用不可.png", 145, 56},
        // Drawn onto the 256 x 128 message and name-plate surfaces.
        {"噴出し1.png", 256, 128}, {"艦名.png", 256, 128}, {"艦名1a.png", 256, 128}, {"艦名1b.png", 256, 128},
        {"艦名2.png", 256, 128}, {"艦名2a.png", 256, 128}, {"艦名2b.png", 256, 128}, {"艦名3.png", 256, 128},
        {"艦名3a.png", 256, 128}, {"艦名3b.png", 256, 128},
        // The dialog's default panel.
        {"Dialog.png", 330, 150}, {"DialogA.png", 330, 150}, {"DialogB.png", 330, 150},
    };
    for (const Expected& e : images) {
        EXPECT_EQ(Size(std::string("Media\\Img\\Menu\\") + e.name), std::make_pair(e.w, e.h)) << e.name;
    }
}

TEST_F(GameImages, EveryOtherNamedImageLoadsThroughEitherFolderSpelling) {
    const char* const menu[] = {"錨.png", "text1.png", "text2.png", "Gr1.png", "Craft1.png", "兵装.png", "方位1.png",
                                "Bar2.png", "menu5.png", "menu6.png", "menu7.png", "menu8.png", "操作1.png",
                                "サークルロゴ.png"};
    for (const char* name : menu) {
        EXPECT_GT(Size(std::string("Media\\IMG\\Menu\\") + name).first, 0) << name;
        EXPECT_GT(Size(std::string("Media\\Img\\Menu\\") + name).first, 0) << name;
    }
    for (int i = 1; i <= 16; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Media\\Img\\Item\\Item%02d.png", i);
        EXPECT_EQ(Size(name), std::make_pair(64, 64)) << name;
    }
}

}  // namespace
