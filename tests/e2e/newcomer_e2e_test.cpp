// A newcomer's first hour, condensed: a fresh game folder with no save, the real game under a display,
// an input script and a fixed seed. Past the logo and the title's 開始, the opening movie skipped with
// a click, the first starting ship taken; from the harbor menu to the mission list, the practice
// mission chosen and sortied (its cost asked), the control hints passed, and the battle fought by
// firing at the two targets in turn until both are gone. The fade out shows 任務完了, the result
// screen counts the reward, the level's new blocks are announced, and the player is back in the
// harbor. The save then holds the reward, the new level and the crate; the mission file its clear count.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "e2e/script_builder.h"

namespace {

namespace fs = std::filesystem;

// Frames of the script. The battle's first world frame is the sortie's: the fade into battle runs the
// world, and a press during it would only end the fade.
constexpr int kSortieFrame = 900;
constexpr int kFadeEnds = kSortieFrame + 130;
constexpr int kQuitFrame = 11100;

// The targets lie dead ahead (0 degrees) and 16.7 degrees to starboard; the mouse turns the view a
// tenth of a degree a pixel. The guns are aimed at each target in turn, a thousand frames at a time.
constexpr int kTargetYaw[2] = {0, 167};

struct Shots {
    fs::path folder;
    std::string Path(const char* name) const { return (folder / (std::string(name) + ".png")).string(); }
};

std::string NewcomerScript(const Shots& shots) {
    zvtest::Script s;
    auto shot = [&](int f, const char* name) { s.Add(f, "shot " + shots.Path(name)); };
    s.Click(10);  // past the logo
    shot(85, "title");  // the intro completed
    s.Key(60, "RETURN");  // the title's intro completed
    s.Key(90, "RETURN");  // 開始
    shot(130, "movie");
    s.Click(150);  // the opening movie skipped
    shot(300, "starting_ship_notice");
    s.Key(320, "RETURN");  // past the notice
    shot(360, "starting_ship");
    s.Key(380, "RETURN");  // this ship
    s.Key(450, "RETURN");  // "この艦でよろしいですか？" はい
    shot(510, "harbor");
    s.Key(520, "ESCAPE");      // the harbor menu
    s.Click(570, 400, 397);    // 出撃
    s.Key(640, "DOWN");        // the second mission of level 0
    shot(660, "mission_list");
    s.Key(670, "RETURN");
    shot(730, "sortie_question");
    s.Key(740, "RETURN");  // "出撃費用:20必要です。|出撃しますか？" はい
    shot(850, "control_hints");
    s.Key(kSortieFrame, "RETURN");  // any key starts the mission
    shot(kSortieFrame + 60, "fade_in");
    s.Key(kFadeEnds + 10, "Q");
    s.Add(kFadeEnds + 30, "button left down");
    int yaw = 0, target = 0;
    for (int f = kFadeEnds + 15; f < 9000; f += 1000, target = 1 - target) {
        const int turn = kTargetYaw[target] - yaw;
        if (turn != 0) s.Add(f, "mouse " + std::to_string(400 + turn) + " 300");
        yaw = kTargetYaw[target];
    }
    shot(kFadeEnds + 400, "battle");
    shot(7700, "mission_complete");  // the fade out with its banner
    s.Add(7900, "button left up");
    // The win's scene and the result screen each wait for a key.
    for (int f = 8300; f < 8560; f += 120) s.Key(f, "RETURN");
    shot(8370, "results");
    shot(8440, "results_counting");
    // The acquisition report: the crate taken, the report ended (はい).
    shot(8680, "acquired");
    s.Click(8700, 451, 537);
    s.Click(8760, 611, 537);
    s.Key(8830, "LEFT");
    s.Key(8840, "RETURN");
    // The level's new blocks are announced; Enter every two seconds does nothing in the harbor.
    for (int f = 9000; f < 11000; f += 120) s.Key(f, "RETURN");
    shot(10950, "harbor_after");
    s.Add(kQuitFrame, "quit");
    s.Key(kQuitFrame + 40, "LEFT");
    s.Key(kQuitFrame + 50, "RETURN");
    return s.Text();
}

nlohmann::json Tool(const fs::path& folder, const fs::path& out, std::vector<std::string> args) {
    zvtest::RunProgramIn(folder, "zvtool", std::move(args), 60, out.string());
    return nlohmann::json::parse(zvtest::Read(out), nullptr, false);
}

TEST(EndToEndNewcomer, FromTheTitleToAWonPracticeAndBackToTheHarbor) {
    const fs::path root = fs::path(ZV_SCRATCH_DIR) / "newcomer-e2e";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path folder = root / "game";
    zvtest::LinkCopy(ZV_GAME_DIR, folder);
    fs::remove(folder / "Data" / "SaveGame.dat");
    const Shots shots{root / "shots"};
    fs::create_directories(shots.folder);
    zvtest::Write(root / "script.txt", NewcomerScript(shots));

    const nlohmann::json before = Tool(folder, root / "sea_before.json", {"sea", "Data\\Sea\\06_practice.txt", "--summary"});
    unsetenv("ZV_KIT");  // the real window, under the test's display
    setenv("ZV_INPUT_SCRIPT", (root / "script.txt").c_str(), 1);
    setenv("ZV_SEED", "1", 1);
    setenv("ZV_FRAME_SKIP", "1", 1);  // the world runs every frame; two in three are not drawn
    setenv("ZV_BATTLE_DIGEST", (root / "digest.txt").c_str(), 1);
    setenv("ZV_MESSAGE_LOG", (root / "messages.txt").c_str(), 1);
    const int code = zvtest::RunProgramIn(folder, "zelvane", {}, 900);
    for (const char* name : {"ZV_INPUT_SCRIPT", "ZV_SEED", "ZV_FRAME_SKIP", "ZV_BATTLE_DIGEST", "ZV_MESSAGE_LOG"})
        unsetenv(name);
    ASSERT_EQ(code, 0);

    // The battle began on the sortie's frame and was won (both targets gone) with the win's scene.
    const std::string digest = zvtest::Read(root / "digest.txt");
    EXPECT_NE(digest.find(" result 2 "), std::string::npos) << digest;
    EXPECT_NE(digest.find("scene Data\\ADV\\Sea\\Practice_Won.txt"), std::string::npos) << digest;
    EXPECT_NE(digest.find("1:1 alive 0"), std::string::npos) << digest;
    EXPECT_NE(digest.find("2:1 alive 0"), std::string::npos) << digest;
    EXPECT_NE(digest.find("first-frame " + std::to_string(kSortieFrame)), std::string::npos) << digest;

    // Every question on the way, in order, then the level's new blocks and the final quit.
    const std::string messages = zvtest::Read(root / "messages.txt");
    const char8_t* expected[] = {u8"初期で配備されている艦を", u8"この艦でよろしいですか？", u8"出撃費用:20必要です。|出撃しますか？",
                                 u8"獲得物報告を|終わりますか？", u8"以下の物が開発され、", u8"終了しますか？"};
    std::size_t at = 0;
    for (const char8_t* text : expected) {
        const std::size_t found = messages.find(reinterpret_cast<const char*>(text), at);
        ASSERT_NE(found, std::string::npos) << reinterpret_cast<const char*>(text) << "\n" << messages;
        at = found;
    }

    // The save: the reward paid after the sortie's cost, the next level, the crate in the warehouse.
    const nlohmann::json save = Tool(folder, root / "save.json", {"save"});
    ASSERT_FALSE(save.is_discarded());
    EXPECT_EQ(save["reward"], 200);
    EXPECT_EQ(save["sortieCost"], 20);
    EXPECT_EQ(save["SeaLevel"], 1);
    EXPECT_EQ(save["Funds"], 1240 - 20 + 200) << "the first starting ship leaves 1240";
    EXPECT_EQ(save["ItemBank"][0]["name"], reinterpret_cast<const char*>(u8"補給箱")) << "the crate taken";
    EXPECT_EQ(save["ItemBank"][0]["count"], 1);
    // The clear count is kept in the mission file itself.
    const nlohmann::json after = Tool(folder, root / "sea_after.json", {"sea", "Data\\Sea\\06_practice.txt", "--summary"});
    ASSERT_FALSE(before.is_discarded());
    ASSERT_FALSE(after.is_discarded());
    EXPECT_EQ(after["missionInfo"]["clearFlag"], 1) << after.dump(1);

    // Every screen was drawn: none of the pictures on the way is black.
    for (const char* name : {"title", "movie", "starting_ship", "harbor", "mission_list", "sortie_question",
                             "control_hints", "battle", "mission_complete", "results", "acquired", "harbor_after"}) {
        zvtest::Shot shot(shots.Path(name));
        ASSERT_NE(shot.surface, nullptr) << name;
        EXPECT_GT(shot.Count(0, 0, 800, 600, zvtest::NotBlack), 800 * 600 / 4) << name;
    }
}

}  // namespace
