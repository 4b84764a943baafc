// The settings screens on the headless kit: the limits of every value, the view distance's steps,
// held-key repeat, page 2's toggles and the block sounds, and what closing writes and rebuilds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "battle/battle_sound.h"
#include "battle/hud.h"
#include "campaign/settings_screen.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "support/wav.h"
#include "util/cp932.h"

namespace {

using zvtest::Tap;
using zvtest::Taps;
using zvtest::U8;

// ---- the values ----

float Value(const zv::Settings& s, int item) {
    // Item numbers are the rows of page 1, as StepSetting takes them. Reading every value as a
    // float lets one table cover all four, and whole numbers of this size convert without loss.
    switch (item) {
    case 0: return static_cast<float>(s.BgmVolume);
    case 1: return static_cast<float>(s.SeVolume);
    case 2: return s.ViewFar;
    default: return static_cast<float>(s.NameType);
    }
}

// Writes the field directly, past the limits that StepSetting keeps, so that a case can start from
// a value such as 2000 or 12000.
void SetValue(zv::Settings& s, int item, float v) {
    switch (item) {
    case 0: s.BgmVolume = static_cast<int>(v); break;
    case 1: s.SeVolume = static_cast<int>(v); break;
    case 2: s.ViewFar = v; break;
    default: s.NameType = static_cast<int>(v); break;
    }
}

// Volumes move by 1 and the distance by 100. A distance outside its range is pulled to the nearer
// end when stepped toward it: 2000 goes up to 5000 and not to 2100, and 12000 goes down to 10000.
// Stepped further away, it stays as it is and reports the limit.
TEST(SettingsValues, EachValueStopsAtItsLimits) {
    struct Case {
        const char* name;
        int item, direction;
        float start;
        zv::SettingStep step;
        float end;
    } cases[] = {
        {"music up from 99", 0, +1, 99, zv::SettingStep::Changed, 100},
        {"music up at 100", 0, +1, 100, zv::SettingStep::AtLimit, 100},
        {"music down at 0", 0, -1, 0, zv::SettingStep::AtLimit, 0},
        {"music down from 1", 0, -1, 1, zv::SettingStep::Changed, 0},
        {"effects up at 100", 1, +1, 100, zv::SettingStep::AtLimit, 100},
        {"effects down at 0", 1, -1, 0, zv::SettingStep::AtLimit, 0},
        {"effects down from 60", 1, -1, 60, zv::SettingStep::Changed, 59},
        {"distance up at 10000", 2, +1, 10000, zv::SettingStep::AtLimit, 10000},
        {"distance down at 5000", 2, -1, 5000, zv::SettingStep::AtLimit, 5000},
        {"distance down from 7300", 2, -1, 7300, zv::SettingStep::Changed, 7200},
        {"distance down below the range (an edited file)", 2, -1, 2000, zv::SettingStep::AtLimit, 2000},
        {"distance up from below the range", 2, +1, 2000, zv::SettingStep::Changed, 5000},
        {"distance down from above the range", 2, -1, 12000, zv::SettingStep::Changed, 10000},
        {"plate style up at 2", 3, +1, 2, zv::SettingStep::AtLimit, 2},
        {"plate style down at 0", 3, -1, 0, zv::SettingStep::AtLimit, 0},
        {"plate style up from 1", 3, +1, 1, zv::SettingStep::Changed, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv::Settings s;
        SetValue(s, c.item, c.start);
        const zv::Settings before = s;
        EXPECT_EQ(zv::StepSetting(s, c.item, c.direction), c.step);
        EXPECT_FLOAT_EQ(Value(s, c.item), c.end);
        // A step must change its own item only, so the other three are compared with the copy
        // taken before it.
        for (int other = 0; other < 4; ++other)
            if (other != c.item) {
                EXPECT_FLOAT_EQ(Value(s, other), Value(before, other)) << "item " << other;
            }
    }
    zv::Settings s;
    EXPECT_EQ(zv::StepSetting(s, 4, +1), zv::SettingStep::None) << "the page's button has no value";
    // A direction of 0 is no step at all, which is reported differently from a step stopped at a
    // limit.
    EXPECT_EQ(zv::StepSetting(s, 0, 0), zv::SettingStep::None);
}

// From 5000 to 10000 by 100 is 50 steps and so 51 different values, counting the starting one.
TEST(SettingsValues, TheViewDistanceRunsFrom5000To10000In51Steps) {
    zv::Settings s;
    s.ViewFar = 5000.0f;
    std::set<float> seen{s.ViewFar};
    int steps = 0;
    // The loop relies on StepSetting returning something other than Changed at the upper limit.
    // Without that it would not end.
    while (zv::StepSetting(s, 2, +1) == zv::SettingStep::Changed) {
        ++steps;
        seen.insert(s.ViewFar);
        // The fog's end moves with the view distance and stays 100 short of it: the first step
        // gives 5100 and 5000.
        EXPECT_FLOAT_EQ(s.FogEnd, s.ViewFar - 100.0f);
    }
    EXPECT_EQ(seen.size(), 51u);
    EXPECT_EQ(steps, 50);
    EXPECT_FLOAT_EQ(s.ViewFar, 10000.0f);
    EXPECT_FLOAT_EQ(*seen.begin(), 5000.0f);
    while (zv::StepSetting(s, 2, -1) == zv::SettingStep::Changed) --steps;
    // The way down takes one off the same counter for each step, so 0 means it needed exactly as
    // many steps as the way up.
    EXPECT_EQ(steps, 0);
    EXPECT_FLOAT_EQ(s.ViewFar, 5000.0f);
}

// The number is how many frames the key has been down. The first frame acts, frames 2 to 30 are a
// pause, and from 31 on each frame acts.
TEST(SettingsValues, HeldKeysActOnceThenRepeatAfterThirtyFrames) {
    const struct {
        int held;
        bool acts;
    } cases[] = {{0, false}, {1, true}, {2, false}, {30, false}, {31, true}, {32, true}, {90, true}};
    for (const auto& c : cases) EXPECT_EQ(zv::SettingsRepeats(c.held), c.acts) << "held " << c.held;
}

// Every option starts at 1, so the first toggle gives 0 and the second gives 1 again. Each pass
// therefore leaves the settings as the next one expects them.
TEST(SettingsValues, PageTwoTogglesEachOptionAndNothingElse) {
    zv::Settings s;
    // Pointers to the fields in the order of page 2's rows, so that the item number picks both the
    // row and the field to check.
    int zv::Settings::*const fields[] = {&zv::Settings::KillCam, &zv::Settings::Anime, &zv::Settings::Zizido,
                                         &zv::Settings::Sfx};
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        zv::Settings before = s;
        EXPECT_TRUE(zv::ToggleSetting(s, item));
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(s.*fields[other], other == item ? 0 : before.*fields[other]);
        EXPECT_TRUE(zv::ToggleSetting(s, item));
        EXPECT_EQ(s.*fields[item], 1);
    }
    // Row 4 has no option and -1 is no row, so both report false.
    EXPECT_FALSE(zv::ToggleSetting(s, 4));
    EXPECT_FALSE(zv::ToggleSetting(s, -1));
}

// The second argument is the page and the third the row. The distance is shown with one decimal,
// and a plate style outside the known ones falls back to the text of the first style.
TEST(SettingsValues, ItemTextsShowTheValues) {
    zv::Settings s;
    s.BgmVolume = 42;
    s.ViewFar = 7300.0f;
    s.NameType = 2;
    s.Anime = 0;
    EXPECT_EQ(zv::SettingsItemText(s, 1, 0), "音楽の音量　　　:42");
    EXPECT_EQ(zv::SettingsItemText(s, 1, 2), "最大描画距離　　:7300.0");
    EXPECT_EQ(zv::SettingsItemText(s, 1, 3), "艦名表示：三式");
    EXPECT_EQ(zv::SettingsItemText(s, 2, 0), "射弾観測：有効");
    EXPECT_EQ(zv::SettingsItemText(s, 2, 1), "モーション：無効");
    s.NameType = 7;  // from an edited file
    EXPECT_EQ(zv::SettingsItemText(s, 1, 3), "艦名表示：一式");
}

// ---- the screen ----

class SettingsScreen : public ::testing::Test {
protected:
    // Builds a new game around an input script of frame numbers and events. Tests set their values
    // after this call, since anything set before it belongs to the game that is thrown away. The
    // sounds are long, so that after the screen has closed it can still be seen which one was
    // started.
    void Start(const std::string& script) {
        zv::Hooks() = zv::BattleHooks{};
        // The old game has to be gone before the new one is made. The assignment alone would build
        // the new one while the old one still exists.
        game.reset();
        game = std::make_unique<zvtest::HeadlessGame>(script);
        Backend().recordDraws = true;
        game->dir.Write("Media/SE/Crs1.wav", zvtest::MakeWav(30.0));
        game->dir.Write("Media/SE/Error1.wav", zvtest::MakeWav(30.0));
        game->dir.Write("Data/.keep", "");
        g().assets.clickSound = kit().LoadSound("Media\\SE\\Crs1.wav", false);
        g().assets.refusalChime = kit().LoadSound("Media\\SE\\Error1.wav", false);
    }
    // The hooks are global, and tests store lambdas that capture their local variables by
    // reference. They must be cleared before another test could call one.
    void TearDown() override { zv::Hooks() = zv::BattleHooks{}; }

    zv::Game& g() { return game->g(); }
    kit::Kit& kit() { return game->kit(); }
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(kit().GetBackend()); }
    std::string File() { return game->dir.Read("Data/Data.txt"); }
    // The line end is part of the search, so BGMVol:10 is not found in a file that holds
    // BGMVol:100.
    bool Has(const std::string& line) { return File().find(line + "\r\n") != std::string::npos; }
    // Searches every string drawn since Start for an exact match. It tells that a text was shown
    // at some time, not that it is still on the screen.
    bool Drew(const std::string& utf8) {
        for (const auto& op : Backend().drawLog)
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && op.text == utf8) return true;
        return false;
    }
    bool Playing(int sound) { return kit().SoundPlaying(sound); }

    std::unique_ptr<zvtest::HeadlessGame> game;
};

// A step that changes the value plays the click and one stopped at a limit plays the refusal
// sound, and in each case the other must stay silent. Start runs again for every case, so no sound
// is left over from the one before.
TEST_F(SettingsScreen, MusicStopsAtItsLimitsWithTheLimitSound) {
    const struct {
        int start;
        const char* key;
        int end;
        bool limit;
    } cases[] = {{100, "RIGHT", 100, true}, {0, "LEFT", 0, true}, {99, "RIGHT", 100, false}, {1, "LEFT", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.start));
        Start(Tap(5, c.key) + Tap(10, "ESCAPE"));
        g().settings.BgmVolume = c.start;
        zv::ShowSettings(g(), 0, -1);
        EXPECT_EQ(g().settings.BgmVolume, c.end);
        EXPECT_TRUE(Has("BGMVol:" + std::to_string(c.end)));
        EXPECT_EQ(Playing(g().assets.refusalChime), c.limit);
        EXPECT_EQ(Playing(g().assets.clickSound), !c.limit);
    }
}

// The second argument of ShowSettings is 1 here, for a battle, where the 3D world goes on being
// drawn behind the screen.
TEST_F(SettingsScreen, AHeldKeyRepeatsAfterThirtyFramesAndTheViewFollowsAtOnce) {
    // Down to the view distance, then Left held for 40 frames: one step, then one a frame from the 31st.
    std::vector<float> farPlanes;
    Start(Tap(3, "DOWN") + Tap(5, "DOWN") + "10 key LEFT down\n50 key LEFT up\n" + Tap(60, "ESCAPE"));
    g().settings.ViewFar = 9000.0f;
    zv::Hooks().liveWorldFrame = [&](zv::Game&) { farPlanes.push_back(Backend().lastView.farPlane); };
    zv::ShowSettings(g(), 1, -1);
    // Left is down from frame 10 to 49, which is 40 frames. The first acts, then the 31st to the
    // 40th: 1 + 10 = 11 steps, from 9000 to 7900.
    EXPECT_FLOAT_EQ(g().settings.ViewFar, 9000.0f - 100.0f * (1 + 10));
    EXPECT_TRUE(Has("NearFar:1.0 7900.0"));
    ASSERT_GT(farPlanes.size(), 40u);
    // Entry 20 falls after the first step and well before the repeat begins, so the view must
    // already be at 8900 with just one step taken.
    EXPECT_FLOAT_EQ(farPlanes[20], 8900.0f) << "the 3D view takes the first step while the screen is open";
}

TEST_F(SettingsScreen, TheArrowButtonsChangeTheirItemAndLightUnderTheMouse) {
    const zv::SettingsLayout l = zv::LayoutSettings();
    const zv::Rect up = l.increase[1], down = l.decrease[3];
    // Moves the mouse to the middle of the button, then presses and releases it on the next two
    // frames, so one click spans three frames.
    auto click = [](int frame, const zv::Rect& r) {
        const std::string at = std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2);
        return std::to_string(frame) + " mouse " + at + "\n" + std::to_string(frame + 1) + " button left down\n" +
               std::to_string(frame + 2) + " button left up\n";
    };
    Start(click(5, up) + click(10, up) + click(15, down) + Tap(30, "ESCAPE"));
    g().settings.SeVolume = 40;
    g().settings.NameType = 1;
    zv::ShowSettings(g(), 0, -1);
    // Two clicks on the second row's up button raise 40 to 42, and one click on the fourth row's
    // down button lowers the style from 1 to 0.
    EXPECT_EQ(g().settings.SeVolume, 42);
    EXPECT_EQ(g().settings.NameType, 0);
    EXPECT_TRUE(Drew(U8(u8"　　　　　　▲"))) << "the button under the mouse";
    // A button is drawn as an outline when the mouse is elsewhere and filled when the mouse is on
    // it, so both forms must have appeared during the run.
    EXPECT_TRUE(Drew(U8(u8"　　　　　　△")));
    EXPECT_TRUE(Drew(U8(u8"　　　　　　　▼")));
    EXPECT_TRUE(Drew(U8(u8"効果音/環境音の音量を0-100の範囲で調節します。"))) << "the help of the hovered row";
}

// The stick is pushed for one frame and then released, which must count as a single move. Escape
// at frame 200 only ends the run if B fails to close the screen, and the frame count below tells
// the two apart.
TEST_F(SettingsScreen, APadMovesWithItsDPadChangesValuesAndBacksOutWithB) {
    auto press = [](int frame, const char* button) {
        return std::to_string(frame) + " pad " + button + " down\n" + std::to_string(frame + 1) + " pad " + button + " up\n";
    };
    // Down to the effect volume, Right twice, Left once, then B.
    Start(press(3, "DOWN") + press(6, "RIGHT") + press(9, "RIGHT") + press(12, "LEFT") + "15 pad stick 0 30000\n" +
          "16 pad stick 0 0\n18 pad RIGHT down\n19 pad RIGHT up\n" + press(25, "B") + Tap(200, "ESCAPE"));
    g().settings.SeVolume = 50;
    g().settings.ViewFar = 8000.0f;
    zv::ShowSettings(g(), 0, -1);
    // Two presses right and one left on the effect volume: 50 + 2 - 1 = 51.
    EXPECT_EQ(g().settings.SeVolume, 51);
    EXPECT_FLOAT_EQ(g().settings.ViewFar, 8100.0f) << "the stick moved the selection down a row";
    EXPECT_LT(kit().FrameCount(), 40u) << "B closed the screen";
    EXPECT_TRUE(Has("SEVol:51"));
}

TEST_F(SettingsScreen, PageTwoTogglesWithKeysSpaceAndClicks) {
    // The click lands 30 to the right and 20 down from the row's corner, so on page 2 the row
    // itself takes the click.
    const zv::Rect zizido = zv::LayoutSettings().row[2];
    const std::string clickZizido = "40 mouse " + std::to_string(zizido.x + 30) + " " + std::to_string(zizido.y + 20) +
                                    "\n41 button left down\n42 button left up\n";
    // Page 2 through "次の項目へ"; then Right on the kill camera, Space on the animation, a click on
    // the wakes; Escape closes from page 2.
    Start(Taps(3, 9, 2, "DOWN") + Tap(12, "RETURN") + Tap(20, "RIGHT") + Tap(25, "DOWN") + Tap(28, "SPACE") +
          clickZizido + Tap(50, "ESCAPE"));
    zv::ShowSettings(g(), 0, -1);
    // Right switches the option off here. On page 2 the direction does not matter: either arrow
    // key, Space or a click flips the value.
    EXPECT_EQ(g().settings.KillCam, 0);
    EXPECT_EQ(g().settings.Anime, 0);
    EXPECT_EQ(g().settings.Zizido, 0);
    // The fourth option was not touched and keeps its 1, in memory and in the file.
    EXPECT_EQ(g().settings.Sfx, 1);
    EXPECT_TRUE(Has("KillCam:0"));
    EXPECT_TRUE(Has("Anime:0"));
    EXPECT_TRUE(Has("Zizido:0"));
    EXPECT_TRUE(Has("SFX:1"));
    EXPECT_TRUE(Drew(U8(u8"射弾観測：無効")));
    EXPECT_TRUE(Drew(U8(u8"一部ブロックの動きの有無　無効の場合 動作が軽くなります。")));
}

// Four presses down reach the button to page 2, and three more reach the block sounds in its
// fourth row. The option must act on the sounds during the battle, not only when the screen
// closes.
TEST_F(SettingsScreen, TheBlockSoundsStopAndStartWithTheOptionInBattle) {
    // Page 2, block sounds selected; Left turns them off, Enter on again.
    Start(Taps(3, 9, 2, "DOWN") + Tap(12, "RETURN") + Taps(15, 19, 2, "DOWN") + Tap(22, "LEFT") +
          Tap(30, "RETURN") + Tap(40, "ESCAPE"));
    game->dir.Write("Media/Snd/Engine.wav", zvtest::MakeWav(30.0));
    zv::ShipCell& cell = g().ships[3].cells[1][2][3];
    cell.present = 1;
    cell.sound = kit().LoadSound("Media\\Snd\\Engine.wav", true);
    // Stands for the start of the battle: the sound has to be playing already, or switching it off
    // would prove nothing.
    zv::StartBlockSounds(g());
    ASSERT_TRUE(Playing(cell.sound));
    std::vector<int> sounding;
    zv::Hooks().liveWorldFrame = [&](zv::Game&) { sounding.push_back(Playing(cell.sound) ? 1 : 0); };
    zv::ShowSettings(g(), 1, -1);
    // One entry is stored for each world frame, so the entries read below lie before Left at frame
    // 22, between Left and Enter at frame 30, and after Enter. The assertion keeps these reads
    // within the vector.
    ASSERT_GT(sounding.size(), 35u);
    EXPECT_EQ(sounding[20], 1);
    EXPECT_EQ(sounding[25], 0) << "stopped at once";
    EXPECT_EQ(sounding[35], 1) << "started at once";
    EXPECT_TRUE(Playing(cell.sound));
    EXPECT_TRUE(Has("SFX:1"));
}

// The same path through the menus as in the battle test, but with 0 as the second argument of
// ShowSettings. The setting must change while no sound starts.
TEST_F(SettingsScreen, OutsideABattleTurningBlockSoundsOnStartsNone) {
    Start(Taps(3, 9, 2, "DOWN") + Tap(12, "RETURN") + Taps(15, 19, 2, "DOWN") + Tap(22, "RIGHT") + Tap(30, "ESCAPE"));
    game->dir.Write("Media/Snd/Engine.wav", zvtest::MakeWav(30.0));
    zv::ShipCell& cell = g().ships[0].cells[0][0][0];
    cell.present = 1;
    cell.sound = kit().LoadSound("Media\\Snd\\Engine.wav", true);
    // Starts from off, because the key flips the value: from the default 1, Right would have
    // turned the sounds off.
    g().settings.Sfx = 0;
    zv::ShowSettings(g(), 0, -1);
    EXPECT_EQ(g().settings.Sfx, 1);
    EXPECT_FALSE(Playing(cell.sound)) << "the harbor's ships make no block sounds";
}

TEST_F(SettingsScreen, ClosingWritesTheFileAndRebuildsEveryPlateInTheNewStyle) {
    // The screen is closed in three ways that must all end alike: Escape, the right mouse button,
    // and Enter on the last row. That row is two below the plate style, past the button to page 2.
    for (const std::string& close : {Tap(20, "ESCAPE"), std::string("20 button right down\n21 button right up\n"),
                                     Tap(12, "DOWN") + Tap(14, "DOWN") + Tap(17, "RETURN")}) {
        SCOPED_TRACE(close);
        // Style 0 to style 2 with two presses on the plate row.
        Start(Taps(1, 5, 2, "DOWN") + Tap(7, "RIGHT") + Tap(9, "RIGHT") + close);
        g().settings.NameType = 0;
        g().settings.ViewFar = 6000.0f;
        // Two named slots far apart show that the rebuild goes over the slots and not just the
        // player's ship. Slot 5, without a name, must stay without a plate.
        util::CopyText(g().ships[0].name, "試験艦");
        util::CopyText(g().ships[12].name, "僚艦");
        zv::ShowSettings(g(), 0, -1);
        EXPECT_TRUE(Has("NameType:2"));
        EXPECT_TRUE(Has("NearFar:1.0 6000.0"));
        EXPECT_EQ(g().settings.NameType, 2) << "the file read back";
        EXPECT_EQ(g().ships.plateLoaded[2], 1) << "the chosen style's images are loaded";
        for (int slot : {0, 12}) {
            SCOPED_TRACE(slot);
            EXPECT_NE(g().ships[slot].namePlate, kit::kInvalid);
            EXPECT_EQ(g().ships[slot].namePlateShown, 1);
        }
        EXPECT_EQ(g().ships[5].namePlate, kit::kInvalid) << "an unnamed slot has no plate";
        // The stored distance is applied to the view in the harbor too, although this run did not
        // change it.
        EXPECT_FLOAT_EQ(Backend().lastView.farPlane, 6000.0f);
        EXPECT_LT(kit().FrameCount(), 30u) << "closed at once";
    }
}

// One script serves two screens: Escape at frame 10 closes the first and Escape at frame 30 the
// second, which leaves about 20 frames for the live world.
TEST_F(SettingsScreen, ThePauseMenuChoiceOpensTheScreenLiveInBattleAndStillFromTheHarbor) {
    Start(Tap(10, "ESCAPE") + Tap(30, "ESCAPE"));
    // Has to come after Start, which resets the hooks and would remove the one installed here.
    zv::InstallSettingsScreen(g());
    ASSERT_TRUE(static_cast<bool>(zv::Hooks().openSettings));
    int liveFrames = 0;
    // Both calls pass the same arguments. What makes the second one live is the world hook set in
    // between, not a parameter.
    zv::Hooks().openSettings(g(), false);  // the harbor: no live world
    zv::Hooks().liveWorldFrame = [&](zv::Game&) { ++liveFrames; };
    EXPECT_EQ(liveFrames, 0);
    zv::Hooks().openSettings(g(), false);  // the battle's pause menu
    EXPECT_GT(liveFrames, 10);
    EXPECT_TRUE(Drew(U8(u8"次の項目へ")));
    EXPECT_TRUE(Has("BGMVol:70"));
}

}  // namespace
