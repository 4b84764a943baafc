// The battle's overlays on the headless kit: the head-up display read back from the draw log, the
// pause menu driven by scripted keys and mouse, and the battle report.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/motion_fixture.h"
#include "app/game.h"
#include "app/headless_game.h"
#include "kit/headless/headless_backend.h"
#include "kit/headless/png_writer.h"
#include "app/screen.h"
#include "battle/hud.h"
#include "support/script.h"
#include "support/temp_dir.h"
#include "support/wav.h"

namespace {

using Op = kit::HeadlessBackend::DrawOp;
using zvtest::Tap;
using zvtest::U8;

using zvtest::CountingBackend;

// A battle's overlay inputs on the headless kit: images of the real sizes, the two interface
// sounds, and a player's ship with three weapons (reload 60 frames).
class HudGame {
public:
    // Sets up everything the overlay tests need before a frame runs: the scripted input is written
    // first because the kit is told to read it before Init, and fonts, sounds and images are made
    // through the kit, so they come after Init. A test then changes just the fields it is about.
    explicit HudGame(const std::string& script = "") {
        dir.Write("input.txt", script);
        // The raw pointer is taken before the backend moves into the kit, which owns it from then
        // on. It lets the tests read the draw log, the sound counts and the cursor state for as
        // long as kit_ lives.
        auto b = std::make_unique<CountingBackend>();
        backend = b.get();
        backend->recordDraws = true;
        kit_ = std::make_unique<kit::Kit>(std::move(b));
        kit_->UseInputScript("input.txt");
        kit_->Init(kit::StartOptions{});
        game_ = std::make_unique<zv::Game>(*kit_);
        zv::Game& game = *game_;
        // Throwing instead of ending the process keeps the test program alive and unwinds out of
        // the frame loop, so a test can catch ExitCalled as proof that the game asked to end.
        game.exitProcess = [](int code) { throw zvtest::ExitCalled{code}; };
        game.fonts.MainFont = kit_->MakeFont(20, 3);
        game.fonts.SmallFont = kit_->MakeFont(14, 1);
        dir.Write("click.wav", zvtest::MakeWav(0.05));
        dir.Write("chime.wav", zvtest::MakeWav(0.05));
        game.assets.clickSound = kit_->LoadSound("click.wav", false);
        game.assets.refusalChime = kit_->LoadSound("chime.wav", false);
        zv::MediaCatalogue& m = game.media;
        // Each label gets an image of its own, so a test can tell from the handle in the draw log
        // which label was drawn. The crosshairs, bars and marks below are kept apart in the same
        // way.
        for (int& label : m.menus) label = Image(200, 64);
        m.crosshair[0] = Image(128, 128);
        m.crosshair[1] = Image(128, 128);
        m.salvo = Image(256, 256);
        m.compass = Image(256, 256);
        m.anchorIcon = Image(64, 64);
        m.reload[0] = Image(100, 10);
        m.reload[1] = Image(100, 10);
        m.text1 = Image(128, 16);
        m.text2 = Image(128, 16);
        m.weaponReady = Image(200, 20);
        m.weaponBroken = Image(145, 56);
        m.weaponUnusable = Image(145, 56);
        m.subMenu = Image(128, 600);
        zv::BattleShip& s = ship();
        s.weight = 100.0f;
        s.weaponCount = 3;
        const char* names[3] = {"主砲", "副砲", "魚雷"};
        for (int j = 0; j < 3; ++j) {
            std::snprintf(s.mounts[j].def.Name, sizeof s.mounts[j].def.Name, "%s", names[j]);
            s.mounts[j].reloadTime = 60;
            // Pixels per elapsed frame: 60 frames of reload fill the 100 pixels of the bar image,
            // so a counter of 30 leaves 30 * 100 / 60 = 50 pixels.
            s.mounts[j].barScale = 100.0f / 60.0f;
            // A layer of 0 or more stands for a working weapon. The weapon list test puts -1
            // (destroyed) and -2 (unusable) here.
            s.weaponLayer[j] = 0;
            s.weaponColumn[j] = static_cast<std::int16_t>(j);
        }
        // The camera mode in which the whole display is drawn and Esc opens the pause menu; modes
        // 0 and 1 draw just a label.
        game.battle.CameraMode = 2;
        game.run.GameState = zv::Sortie;
        // The centre of the 800 x 600 screen. The menu and the report are later expected to put
        // the mouse back here.
        kit_->SetMouse(400, 300);
    }
    // The hooks are shared by the whole program, and some tests install lambdas that refer to
    // their own local variables. Resetting them here keeps one test's hooks from being called in
    // the next, after those variables are gone.
    ~HudGame() { zv::Hooks() = zv::BattleHooks{}; }

    zv::Game& g() { return *game_; }
    zv::BattleShip& ship() { return g().ships[0]; }
    int Image(int w, int h) { return kit_->MakeImage(w, h, true); }
    int Plays(int sound) const {
        // A sound that has not been played has no entry in the map, so a missing key counts as
        // zero plays.
        auto it = backend->plays.find(sound);
        return it == backend->plays.end() ? 0 : it->second;
    }
    int Clicks() const { return Plays(game_->assets.clickSound); }
    int Buzzes() const { return Plays(game_->assets.refusalChime); }

    // The quads of one image drawn since the log was last cleared.
    std::vector<Op> Quads(int image) const {
        // The operations are copied, so the result stays valid after the log is cleared for the
        // next draw.
        std::vector<Op> out;
        for (const Op& op : backend->drawLog)
            if (op.kind == Op::Kind::Quad && op.image == image) out.push_back(op);
        return out;
    }
    // Returns the first string operation with exactly this text, or null. The pointer leads into
    // the draw log, so it must not be used after the log is cleared or drawn into again.
    const Op* Text(const std::string& utf8) const {
        for (const Op& op : backend->drawLog)
            if (op.kind == Op::Kind::String && op.text == utf8) return &op;
        return nullptr;
    }
    void DrawHud() {
        // Cleared first, so that the counts a test reads belong to this one draw. The log of 3D
        // quads is separate and has to be cleared by the test itself.
        backend->drawLog.clear();
        zv::DrawHud(g());
    }

    // The battle frame's share of the overlays, up to (not including) script frame `until`.
    void RunTo(int until) {
        // Checks the kit's own frame count instead of counting rounds, because a report or a
        // question runs frames of its own inside one round. The count can therefore end well past
        // `until`: RunTo(11) with H pressed on frame 10 returns when the report is closed.
        while (static_cast<int>(kit_->FrameCount()) < until) {
            kit_->ProcessMessages();
            // Keys are read once per round, after the messages and before both overlays, so the
            // report and the menu see the same counters. The report comes first, as in the tests
            // where the Esc that closes it must not open the menu.
            zv::ReadKeys(g(), g().keys);
            zv::BattleReportKey(g());
            zv::StepPauseMenu(g());
            kit_->Flip();
        }
    }
    int Frame() const { return static_cast<int>(kit_->FrameCount()); }

    zvtest::TempDir dir;
    CountingBackend* backend = nullptr;

private:
    std::unique_ptr<kit::Kit> kit_;
    std::unique_ptr<zv::Game> game_;
};

// One line of the input script. Each line ends with a newline so that pieces can be joined with +.
std::string Mouse(int frame, int x, int y) {
    return std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// A press that lasts one frame: down on `frame`, up on the next. Tests that need a held button
// write their script lines out instead.
std::string Click(int frame) {
    return std::to_string(frame) + " button left down\n" + std::to_string(frame + 1) + " button left up\n";
}

// ---- head-up display ----

TEST(ReloadBar, LengthIsTheElapsedReloadTimesTheScaleWithinTheFrame) {
    // The width is (reloadTime - counter) * scale, cut to a whole pixel and kept within 0 to 100.
    // For {200, 1, 0.5} that is 199 * 0.5 = 99.5, which gives 99; a scale of 1000 would give 60000
    // and stops at 100. A scale that is not a number has to give 0 rather than reach the
    // conversion to an integer.
    struct Case {
        int reloadTime, counter;
        float scale;
        int width;
    } cases[] = {
        {60, 0, 100.0f / 60, 100},   // ready: the full bar
        {60, 60, 100.0f / 60, 0},    // just fired
        {60, 30, 100.0f / 60, 50},
        {60, 45, 100.0f / 60, 25},
        {200, 1, 0.5f, 99},
        {0, 0, 0.0f, 0},             // a weapon without a reload time
        {60, 90, 100.0f / 60, 0},    // a counter beyond the reload time
        {60, 0, 1000.0f, 100},       // kept inside the frame
        {60, 0, NAN, 0},
    };
    for (const Case& c : cases) {
        zv::WeaponMount m;
        m.reloadTime = c.reloadTime;
        m.reloadCounter = c.counter;
        m.barScale = c.scale;
        EXPECT_EQ(zv::ReloadBarWidth(m, 100), c.width) << c.reloadTime << " " << c.counter << " " << c.scale;
    }
}

TEST(Hud, TheReloadBarAndLabelFollowTheSelectedWeapon) {
    HudGame h;
    h.g().battle.SelectedWeapon = 1;
    // Half of the 60 frames are still to go, so the bar should be 50 pixels wide.
    h.ship().mounts[1].reloadCounter = 30;
    h.DrawHud();
    const zv::MediaCatalogue& m = h.g().media;
    ASSERT_EQ(h.Quads(m.reload[1]).size(), 1u);
    const Op bar = h.Quads(m.reload[1])[0];
    // The bar is cropped, not squeezed: 50 source pixels are drawn 50 pixels wide, from x 345 to
    // 395.
    EXPECT_EQ(bar.srcW, 50);
    EXPECT_FLOAT_EQ(bar.quad[0].x, 345);
    EXPECT_FLOAT_EQ(bar.quad[0].y, 424);
    EXPECT_FLOAT_EQ(bar.quad[1].x, 395);
    ASSERT_EQ(h.Quads(m.reload[0]).size(), 1u) << "the frame is drawn whole";
    EXPECT_EQ(h.Quads(m.reload[0])[0].srcW, 100);
    ASSERT_EQ(h.Quads(m.text2).size(), 1u) << "reloading";
    // The 128 x 16 label is centred on x 400: 400 - 64 = 336.
    EXPECT_FLOAT_EQ(h.Quads(m.text2)[0].quad[0].x, 336);
    EXPECT_FLOAT_EQ(h.Quads(m.text2)[0].quad[0].y, 364);
    EXPECT_TRUE(h.Quads(m.text1).empty());

    // A counter of 0 means loaded: the bar is full and the other label takes the place of the
    // reloading one.
    h.ship().mounts[1].reloadCounter = 0;
    h.DrawHud();
    EXPECT_EQ(h.Quads(m.reload[1])[0].srcW, 100);
    EXPECT_EQ(h.Quads(m.text1).size(), 1u) << "loaded";
    EXPECT_TRUE(h.Quads(m.text2).empty());
}

TEST(Hud, WeaponListRowsNamesAndStateMarks) {
    HudGame h;
    h.g().battle.SelectedWeapon = 1;
    h.ship().weaponLayer[1] = -1;  // destroyed
    h.ship().weaponLayer[2] = -2;  // unusable while submerged
    h.DrawHud();
    const zv::MediaCatalogue& m = h.g().media;
    const std::vector<Op> rows = h.Quads(m.weaponReady);
    // Every weapon keeps its row whatever its state; the marks are drawn in addition to the rows.
    ASSERT_EQ(rows.size(), 3u);
    // The selected row stands out by starting 30 pixels further left. Rows are 20 pixels apart
    // from y 280, and each name sits 15 pixels right and 3 pixels down from its row's corner.
    const int x[3] = {600, 570, 600};
    const char8_t* names[3] = {u8"主砲", u8"副砲", u8"魚雷"};
    for (int j = 0; j < 3; ++j) {
        EXPECT_FLOAT_EQ(rows[j].quad[0].x, x[j]) << j;
        EXPECT_FLOAT_EQ(rows[j].quad[0].y, 280 + 20 * j) << j;
        const Op* name = h.Text(U8(names[j]));
        ASSERT_NE(name, nullptr) << j;
        EXPECT_FLOAT_EQ(name->quad[0].x, x[j] + 15);
        EXPECT_FLOAT_EQ(name->quad[0].y, 283 + 20 * j);
    }
    // The destroyed selected weapon: the mark in the state box and in its list row.
    const std::vector<Op> broken = h.Quads(m.weaponBroken);
    // The order in the log is the drawing order: the state box comes first, at the image's own
    // size (339 + 145 = 484, 378 + 56 = 434), then the list row, where the mark is fitted to the
    // row's height of 20.
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_FLOAT_EQ(broken[0].quad[0].x, 339);
    EXPECT_FLOAT_EQ(broken[0].quad[0].y, 378);
    EXPECT_FLOAT_EQ(broken[0].quad[2].x, 484);
    EXPECT_FLOAT_EQ(broken[0].quad[2].y, 434);
    EXPECT_FLOAT_EQ(broken[1].quad[0].y, 300);
    EXPECT_FLOAT_EQ(broken[1].quad[2].y, 320);
    // Across the row the mark just has to stay within the 200 pixels of the selected row, 570 to
    // 770; its exact place is left open.
    EXPECT_GE(broken[1].quad[0].x, 570);
    EXPECT_LE(broken[1].quad[2].x, 770);
    // The unusable weapon is not selected: only its row is marked.
    const std::vector<Op> unusable = h.Quads(m.weaponUnusable);
    ASSERT_EQ(unusable.size(), 1u);
    // Weapon 2 has the third row, at 280 + 2 * 20 = 320. Not being selected, it starts at x 600.
    EXPECT_FLOAT_EQ(unusable[0].quad[0].y, 320);
    EXPECT_GE(unusable[0].quad[0].x, 600);
}

TEST(Hud, TheCompassTurnsAgainstTheHeading) {
    HudGame h;
    // The headings stay between minus and plus pi, so atan2 gives back minus the heading directly
    // and the comparison needs no wrapping.
    for (float heading : {0.0f, 1.5707964f, -1.0f, 3.0f}) {
        h.ship().rotation[1] = heading;
        h.DrawHud();
        const std::vector<Op> compass = h.Quads(h.g().media.compass);
        ASSERT_EQ(compass.size(), 1u);
        const kit::Point* q = compass[0].quad;
        // Corners 0 and 2 are opposite each other, so their midpoint is the centre of the image.
        // It has to stay at (80, 80) for any heading, which shows that the image turns about its
        // own centre.
        EXPECT_NEAR((q[0].x + q[2].x) / 2, 80.0f, 1e-3) << heading;
        EXPECT_NEAR((q[0].y + q[2].y) / 2, 80.0f, 1e-3) << heading;
        EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), 128.0f, 1e-3) << "half of 256";
        // The image's top edge points along the turn: minus the heading.
        EXPECT_NEAR(std::atan2(q[1].y - q[0].y, q[1].x - q[0].x), -heading, 1e-4) << heading;
    }
}

TEST(Hud, CrosshairAndSalvoMarkAndTheFreeCamerasShowOnlyTheLabel) {
    HudGame h;
    const zv::MediaCatalogue& m = h.g().media;
    h.DrawHud();
    ASSERT_EQ(h.Quads(m.crosshair[0]).size(), 1u);
    // The 128 pixel crosshair is centred on the screen: 400 - 64 = 336 and 300 - 64 = 236.
    EXPECT_FLOAT_EQ(h.Quads(m.crosshair[0])[0].quad[0].x, 336);
    EXPECT_FLOAT_EQ(h.Quads(m.crosshair[0])[0].quad[0].y, 236);
    EXPECT_TRUE(h.Quads(m.salvo).empty());

    // Salvo mode swaps the crosshair for the second image and adds the large mark, centred too:
    // 400 - 128 = 272 and 300 - 128 = 172.
    h.g().battle.SalvoMode = 1;
    h.DrawHud();
    EXPECT_TRUE(h.Quads(m.crosshair[0]).empty());
    ASSERT_EQ(h.Quads(m.crosshair[1]).size(), 1u);
    EXPECT_FLOAT_EQ(h.Quads(m.crosshair[1])[0].quad[0].x, 336);
    ASSERT_EQ(h.Quads(m.salvo).size(), 1u);
    EXPECT_FLOAT_EQ(h.Quads(m.salvo)[0].quad[0].x, 272);
    EXPECT_FLOAT_EQ(h.Quads(m.salvo)[0].quad[0].y, 172);

    for (int mode : {0, 1}) {
        h.g().battle.CameraMode = mode;
        h.DrawHud();
        // Counts every logged operation, text included, so anything else drawn in these cameras
        // would fail here.
        EXPECT_EQ(h.backend->drawLog.size(), 1u) << "mode " << mode << ": the label alone";
        EXPECT_EQ(h.Quads(m.menus[4 + mode]).size(), 1u);
    }
}

TEST(Hud, TheLabelOfEachCameraSlidesDownOnePixelAFrameAndSixUnderTheShellCamera) {
    HudGame h;
    zv::BattleState& b = h.g().battle;
    struct Case {
        // A shell camera other than 0 takes precedence over the camera mode: {2, 1} and {0, 2}
        // both give label 7.
        int mode, shellCam, image;
    } cases[] = {{0, 0, 4}, {1, 0, 5}, {2, 0, 6}, {2, 1, 7}, {0, 2, 7}};
    for (const Case& c : cases) {
        b.CameraMode = c.mode;
        b.ShellCam = c.shellCam;
        EXPECT_EQ(zv::CameraLabelImage(h.g()), h.g().media.menus[c.image]) << c.mode << " " << c.shellCam;
    }
    b.ShellCam = 0;
    b.CameraMode = 2;
    b.LabelY = -100;
    // One pixel a step: -100 + 40 = -60. Of the 70 steps further down, 60 reach 0 and the last ten
    // must leave the label there.
    for (int i = 0; i < 40; ++i) zv::StepCameraLabel(h.g());
    EXPECT_EQ(b.LabelY, -60);
    h.DrawHud();
    EXPECT_FLOAT_EQ(h.Quads(h.g().media.menus[6])[0].quad[0].y, -60);
    EXPECT_FLOAT_EQ(h.Quads(h.g().media.menus[6])[0].quad[0].x, 300);
    for (int i = 0; i < 70; ++i) zv::StepCameraLabel(h.g());
    EXPECT_EQ(b.LabelY, 0) << "stops at 0";
    b.LabelY = -100;
    b.ShellCam = 1;
    // Six pixels a step: 16 steps give -100 + 96 = -4. The next would land on 2, so it has to be
    // held at 0.
    for (int i = 0; i < 16; ++i) zv::StepCameraLabel(h.g());
    EXPECT_EQ(b.LabelY, -4);
    zv::StepCameraLabel(h.g());
    EXPECT_EQ(b.LabelY, 0) << "never overshoots";
}

TEST(Hud, TheAnchorMarkFloatsAboveTheSelectedWeaponsBlock) {
    HudGame h;
    zv::BattleShip& s = h.ship();
    s.position[0] = 100.0f;
    s.position[2] = -50.0f;
    // The indices are layer, row and column, and the battle's SelectedCell below names the same
    // cell in the same order.
    zv::ShipCell& cell = s.cells[2][1][3];
    cell.present = 1;
    cell.offset[0] = 60.0f;
    cell.offset[1] = 30.0f;
    cell.offset[2] = 90.0f;
    h.g().battle.SelectedCell[0] = 2;
    h.g().battle.SelectedCell[1] = 1;
    h.g().battle.SelectedCell[2] = 3;
    h.g().kit.SetCamera({0, 300, -600}, {0, 0, 0});
    // DrawHud in the fixture clears just the 2D log, so a quad left over from an earlier draw
    // would be counted again without this.
    h.backend->quad3DLog.clear();
    h.DrawHud();
    ASSERT_EQ(h.backend->quad3DLog.size(), 1u);
    const auto& q = h.backend->quad3DLog[0];
    EXPECT_EQ(q.image, h.g().media.anchorIcon);
    kit::Vec3 centre{};
    // The average of the four corners is the centre of the mark. It is the ship's position plus
    // the block's offset, 100 + 60 = 160 and -50 + 90 = 40, while the height is 20 above the
    // block's own 30. Centre and edge length hold however the quad is turned towards the camera.
    for (const kit::Vec3& c : q.corners) centre = centre + c * 0.25f;
    EXPECT_NEAR(centre.x, 160.0f, 1e-3);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3);
    EXPECT_NEAR(centre.z, 40.0f, 1e-3);
    const kit::Vec3 top = q.corners[1] - q.corners[0];
    EXPECT_NEAR(std::sqrt(top.x * top.x + top.y * top.y + top.z * top.z), 15.0f, 1e-3);

    cell.present = 0;  // the weapon's block is gone
    h.backend->quad3DLog.clear();
    h.DrawHud();
    EXPECT_TRUE(h.backend->quad3DLog.empty());
    // The value for no selection must be recognised before it is used as an index into the cells.
    h.g().battle.SelectedCell[0] = -1;  // no weapon selected
    h.DrawHud();
    EXPECT_TRUE(h.backend->quad3DLog.empty());
}

TEST(Hud, AShipWithoutWeaponsDrawsNoReloadBarAndNoRows) {
    HudGame h;
    h.ship().weaponCount = 0;
    h.DrawHud();
    EXPECT_TRUE(h.Quads(h.g().media.reload[0]).empty());
    EXPECT_TRUE(h.Quads(h.g().media.weaponReady).empty());
    h.ship().weaponCount = 400;  // a corrupt count stops at the mounts there are
    // A selection outside the mounts draws no reload bar, just like a ship without weapons.
    h.g().battle.SelectedWeapon = 200;
    h.DrawHud();
    EXPECT_EQ(h.Quads(h.g().media.weaponReady).size(), static_cast<std::size_t>(zv::MountCapacity));
    EXPECT_TRUE(h.Quads(h.g().media.reload[0]).empty());
}

// ---- pause menu ----

TEST(PauseMenu, ThePanelSlidesInOverThirtyFiveFramesAndItsHighlightBlinks) {
    // The panel travels its 128 pixels from 800 to 672 in 35 frames, with the distance cut to
    // whole pixels. After 17 frames that is 128 * 17 / 35 = 62.2, so the left edge is at 800 - 62
    // = 738. From frame 35 on it stays at 672.
    struct Case {
        int frames, left;
    } cases[] = {{0, 800}, {1, 797}, {17, 738}, {34, 676}, {35, 672}, {500, 672}};
    for (const Case& c : cases) EXPECT_EQ(zv::PauseMenuLeft(c.frames), c.left) << c.frames;

    int low = 255, high = 0;
    // 400 frames cover several blinks, since the change is at most 2 a frame over a range of 127.
    // The lowest value is allowed to be 130 because steps of 2 down from 255 need not land on 128
    // itself.
    for (int f = 0; f < 400; ++f) {
        const int a = zv::PauseMenuAlpha(f), next = zv::PauseMenuAlpha(f + 1);
        EXPECT_GE(a, 128);
        EXPECT_LE(a, 255);
        EXPECT_LE(std::abs(next - a), 2) << f;
        low = std::min(low, a);
        high = std::max(high, a);
    }
    EXPECT_LE(low, 130);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(zv::PauseMenuAlpha(1) - zv::PauseMenuAlpha(0), -2);
}

TEST(PauseMenu, EscOpensItAndThePanelSlidesFrameByFrame) {
    HudGame h(Tap(10, "ESCAPE"));
    // Runs up to and including frame 10, on which Esc is pressed. MenuOpen counts the frames the
    // menu has been open, so it is 1 here.
    h.RunTo(11);
    EXPECT_EQ(h.g().battle.MenuOpen, 1);
    EXPECT_TRUE(h.backend->cursorShown);
    std::vector<float> lefts;
    // Each round clears the log and runs exactly one frame, so one panel quad is expected. The
    // panel is placed by the count before that frame's step: lefts[0] belongs to a count of 1,
    // lefts[34] to 35.
    for (int f = 11; f < 50; ++f) {
        h.backend->drawLog.clear();
        h.RunTo(f + 1);
        const std::vector<Op> panel = h.Quads(h.g().media.subMenu);
        ASSERT_EQ(panel.size(), 1u) << f;
        lefts.push_back(panel[0].quad[0].x);
    }
    EXPECT_FLOAT_EQ(lefts[0], 797) << "one frame open";
    EXPECT_FLOAT_EQ(lefts[33], 676);
    EXPECT_FLOAT_EQ(lefts[34], 672) << "fully in after 35 frames";
    EXPECT_FLOAT_EQ(lefts.back(), 672);
    // 1 from the opening frame and 39 more for frames 11 to 49.
    EXPECT_EQ(h.g().battle.MenuOpen, 40);
}

TEST(PauseMenu, EscDoesNothingInTheFreeCameras) {
    HudGame h(Tap(10, "ESCAPE"));
    h.g().battle.CameraMode = 0;
    h.RunTo(20);
    EXPECT_EQ(h.g().battle.MenuOpen, 0);
}

// One way through the menu: the keys pressed and what must be left afterwards. The click and
// buzzer counts cover the whole run, and opening the menu adds nothing to them.
struct KeyCase {
    const char* name;
    std::vector<const char*> keys;  // after Esc, one every 5 frames
    int gameState;
    int showResult;
    int clicks;
    int buzzes;
};

TEST(PauseMenu, ChoicesByKeys) {
    // There are five items and resume is selected at first. In the last case four DOWN presses
    // reach the bottom item with a click each, the fifth buzzes without moving, and Esc adds the
    // fifth click.
    const KeyCase cases[] = {
        {"resume", {"RETURN"}, zv::Sortie, 1, 1, 0},
        {"resume with Z", {"DOWN", "UP", "Z"}, zv::Sortie, 1, 3, 0},
        {"cancel with X", {"DOWN", "X"}, zv::Sortie, 1, 2, 0},
        {"cancel with Esc", {"ESCAPE"}, zv::Sortie, 1, 1, 0},
        {"harbor", {"DOWN", "RETURN"}, zv::HarborFromBattle, 0, 2, 0},
        {"buzzer at the top", {"UP", "DOWN", "RETURN"}, zv::HarborFromBattle, 0, 2, 1},
        {"buzzer at the bottom", {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "ESCAPE"}, zv::Sortie, 1, 5, 1},
    };
    for (const KeyCase& c : cases) {
        std::string script = Tap(10, "ESCAPE");
        // The first key comes on frame 20 while the panel is still sliding in, so these cases also
        // show that the menu takes keys before it has come to rest.
        int frame = 20;
        for (const char* key : c.keys) {
            script += Tap(frame, key);
            frame += 5;
        }
        HudGame h(script);
        // Set beforehand so that a change is visible: leaving for the harbor has to clear it,
        // while resuming has to leave it at 1.
        h.g().battle.ShowResultScreen = 1;
        h.RunTo(frame + 5);
        EXPECT_EQ(h.g().battle.MenuOpen, 0) << c.name;
        EXPECT_EQ(h.g().run.GameState, c.gameState) << c.name;
        EXPECT_EQ(h.g().battle.ShowResultScreen, c.showResult) << c.name;
        EXPECT_EQ(h.Clicks(), c.clicks) << c.name;
        EXPECT_EQ(h.Buzzes(), c.buzzes) << c.name;
        EXPECT_EQ(h.backend->warpX, 400) << c.name << ": the mouse goes back to the centre";
        EXPECT_EQ(h.backend->warpY, 300) << c.name;
        EXPECT_FALSE(h.backend->cursorShown) << c.name;
    }
}

TEST(PauseMenu, DownAndUpPutTheMouseOnTheItem) {
    HudGame h(Tap(10, "ESCAPE") + Tap(60, "DOWN") + Tap(65, "DOWN"));
    h.RunTo(70);
    // Two DOWN presses select item 2, which spans y 318 to 381. The mouse is put in its middle;
    // the integer division turns 349.5 into 349.
    EXPECT_EQ(h.backend->warpX, 672 + 63);
    EXPECT_EQ(h.backend->warpY, (318 + 381) / 2);
    EXPECT_EQ(h.g().battle.MenuOpen, 60) << "still open";
    EXPECT_EQ(h.Clicks(), 2) << "the mouse landing on the item it selected adds no click";
}

TEST(PauseMenu, TheMouseHoverSelectsWithAClickAndTheLeftButtonChooses) {
    // Fully in at frame 46: the items span x 685..785.
    HudGame h(Tap(10, "ESCAPE") + Mouse(50, 700, 180) + Mouse(55, 750, 250) + Mouse(58, 750, 260) +
              Mouse(60, 500, 250) + Mouse(65, 730, 270) + Click(70));
    h.RunTo(52);
    EXPECT_EQ(h.Clicks(), 0) << "hovering the item already selected";
    h.RunTo(59);
    EXPECT_EQ(h.Clicks(), 1) << "item 1 hovered; moving within it changes nothing";
    h.RunTo(66);
    EXPECT_EQ(h.Clicks(), 1) << "left the panel and came back to the same item";
    h.RunTo(75);
    // The click falls on item 1, the way back to the harbor. The selection had outlived the
    // mouse's trip off the panel.
    EXPECT_EQ(h.g().run.GameState, zv::HarborFromBattle);
    EXPECT_EQ(h.g().battle.MenuOpen, 0);
}

TEST(PauseMenu, AClickOutsideTheItemsChoosesNothing) {
    // The first click is left of the items, which begin at x 685. The second is in the right
    // column but at y 140, above item 0 with its top at 159. Neither may choose the item that is
    // still selected.
    HudGame h(Tap(10, "ESCAPE") + Mouse(50, 600, 180) + Click(55) + Mouse(60, 700, 140) + Click(62));
    h.RunTo(70);
    EXPECT_GT(h.g().battle.MenuOpen, 0);
    EXPECT_EQ(h.g().run.GameState, zv::Sortie);
}

TEST(PauseMenu, TheHarborIsRefusedOnlineAndAfterTheBattleHasEnded) {
    // Two separate reasons for the refusal: an online battle, and a battle that is already
    // counting down to its end. In both the buzzer sounds once and the game state, the result flag
    // and the open menu stay as they were.
    for (int ended : {0, 1}) {
        HudGame h(Tap(10, "ESCAPE") + Tap(20, "DOWN") + Tap(25, "RETURN"));
        h.g().battle.ShowResultScreen = 1;
        if (ended) {
            h.g().run.GameState = zv::HarborEntry;
            h.g().battle.EndCountdown = 62;
        } else {
            zv::Hooks().onlineBattle = [](const zv::Game&) { return true; };
        }
        h.RunTo(30);
        EXPECT_GT(h.g().battle.MenuOpen, 0) << ended << ": the menu stays open";
        EXPECT_EQ(h.Buzzes(), 1) << ended;
        EXPECT_EQ(h.g().run.GameState, ended ? zv::HarborEntry : zv::Sortie);
        EXPECT_EQ(h.g().battle.ShowResultScreen, 1);
    }
}

TEST(PauseMenu, SettingsGoToTheHookToldWhetherTheBattleIsOnline) {
    for (bool online : {false, true}) {
        HudGame h(Tap(10, "ESCAPE") + Tap(20, "DOWN") + Tap(25, "DOWN") + Tap(30, "RETURN"));
        int calls = 0;
        // Starts as the opposite of the expected value, so the check fails if the hook is not
        // called or is told the wrong thing.
        bool told = !online;
        zv::Hooks().onlineBattle = [online](const zv::Game&) { return online; };
        zv::Hooks().openSettings = [&](zv::Game&, bool isOnline) {
            ++calls;
            told = isOnline;
        };
        h.RunTo(35);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(told, online);
        EXPECT_EQ(h.g().battle.MenuOpen, 0);
        EXPECT_EQ(h.g().run.GameState, zv::Sortie);
    }
}

// Three DOWN presses lead from resume to item 3, and Return chooses it on frame 35. The answer to
// the question has to come from the test's own script lines.
std::string ChooseAbandon() {
    return Tap(10, "ESCAPE") + Tap(20, "DOWN") + Tap(25, "DOWN") + Tap(30, "DOWN") + Tap(35, "RETURN");
}

TEST(PauseMenu, AbandoningAsksAndYesEndsTheBattleTowardsTheHarbor) {
    // The question zooms open for 35 frames; No is preselected.
    HudGame h(ChooseAbandon() + "80 key W down\n" + Tap(90, "LEFT") + Tap(95, "RETURN"));
    // Starts at -1 so that the 0 expected later can only come from the hook. W goes down on frame
    // 80 and is not released, so its counter would be above 0 if it had not been cleared before
    // the links are closed.
    int closed = 0, heldW = -1;
    zv::Hooks().closePeerLinks = [&](zv::Game& game) {
        ++closed;
        heldW = game.keys.key[kit::key::W];
    };
    h.g().battle.ShowResultScreen = 0;
    h.RunTo(160);
    EXPECT_EQ(h.g().run.GameState, zv::HarborEntry);
    EXPECT_EQ(h.g().battle.ShowResultScreen, 1);
    // RunTo steps the overlays and not the battle itself, so the countdown still has its starting
    // value many frames after the answer.
    EXPECT_EQ(h.g().battle.EndCountdown, 120);
    EXPECT_EQ(h.g().battle.MenuOpen, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(heldW, 0) << "the key counters were cleared first";
    EXPECT_EQ(h.g().battle.Result, 0) << "abandoning clears nothing";
    EXPECT_FALSE(h.backend->cursorShown) << "the battle's cursor state again";
}

TEST(PauseMenu, AbandoningAnsweredNoGoesBackToTheBattle) {
    // X cancels the question, and Return takes the preselected No. Both must close the menu as
    // well and leave the end countdown untouched.
    for (const char* answer : {"X", "RETURN"}) {
        HudGame h(ChooseAbandon() + Tap(90, answer));
        h.RunTo(160);
        EXPECT_EQ(h.g().run.GameState, zv::Sortie) << answer;
        EXPECT_EQ(h.g().battle.EndCountdown, 0) << answer;
        EXPECT_EQ(h.g().battle.MenuOpen, 0) << answer;
        EXPECT_FALSE(h.backend->cursorShown) << answer;
    }
}

// The UP on the first item moves nothing, so the four DOWN presses still end on item 4, the last
// one, which Return chooses on frame 45.
std::string ChooseQuit() {
    return Tap(10, "ESCAPE") + Tap(20, "UP") + Tap(25, "DOWN") + Tap(30, "DOWN") + Tap(35, "DOWN") +
           Tap(40, "DOWN") + Tap(45, "RETURN");
}

TEST(PauseMenu, QuittingAsksFirst) {
    {
        // The braces end this game before the next is built, so that each run starts with its own
        // kit, folder and reset hooks.
        HudGame h(ChooseQuit() + Tap(100, "X"));
        h.RunTo(170);
        EXPECT_EQ(h.g().run.GameState, zv::Sortie) << "No: the battle goes on";
        EXPECT_EQ(h.g().battle.MenuOpen, 0);
        EXPECT_FALSE(h.backend->cursorShown);
    }
    {
        HudGame h(ChooseQuit() + Tap(100, "LEFT") + Tap(105, "RETURN"));
        // LEFT moves from the preselected No to Yes, and Return then reaches exitProcess, which
        // throws out of RunTo.
        EXPECT_THROW(h.RunTo(170), zvtest::ExitCalled) << "Yes: the game ends";
    }
}

// ---- battle report ----

class Report : public ::testing::Test {
protected:
    // Gives the report its counts and a background picture of the screen's size. The sheet's
    // remaining ships are worked out from these: 4 - 1 = 3 on one side and 6 - 5 = 1 on the other.
    void Prepare(HudGame& h) {
        zv::BattleState& b = h.g().battle;
        std::snprintf(b.Report.campNameA, sizeof b.Report.campNameA, "%s", "味方");
        std::snprintf(b.Report.campNameB, sizeof b.Report.campNameB, "%s", "敵軍");
        b.Report.sortiedA = 4;
        b.Report.lostA = 1;
        b.Report.metB = 6;
        b.Report.sunkB = 5;
        h.dir.Write(U8(u8"Media/Img/Menu/戦況報告.png"), "");  // makes the folders
        kit::headless::WriteBlackPng((h.dir.Path() / U8(u8"Media/Img/Menu/戦況報告.png")).string(), 800, 600);
    }
};

TEST_F(Report, HOpensTheSheetWithTheCountsAndAKeyClosesItOnceFadedIn) {
    // H at 10; Z at 20 comes before the sheet has faded in; Z at 60 closes it.
    HudGame h(Tap(10, "H") + Tap(20, "Z") + Mouse(30, 100, 100) + Tap(60, "Z"));
    Prepare(h);
    // H is handled in the single round of frame 10, and the report keeps that round running until
    // it is closed. The checks on Frame() therefore tell when it closed: before 60 the early Z
    // would have worked, after 62 the second one would have been missed.
    h.RunTo(11);
    EXPECT_GE(h.Frame(), 60) << "the report ran until the second Z";
    EXPECT_LE(h.Frame(), 62);
    struct Line {
        const char8_t* text;
        int x, y;
    } lines[] = {
        {u8"味方　出撃艦艇数:4隻", 385, 205},
        {u8"　　　　　損失艦艇数:1隻", 385, 245},
        {u8"　　　　　残存艦艇数:3隻", 385, 285},
        {u8"======================", 405, 325},
        {u8"敵軍　会敵艦艇数:6隻", 385, 345},
        {u8"　　　　　撃沈艦艇数:5隻", 385, 405},
        {u8"　　　　　残存艦艇数:1隻", 385, 445},
    };
    for (const Line& l : lines) {
        const Op* op = h.Text(U8(l.text));
        ASSERT_NE(op, nullptr) << U8(l.text);
        EXPECT_FLOAT_EQ(op->quad[0].x, l.x) << U8(l.text);
        EXPECT_FLOAT_EQ(op->quad[0].y, l.y) << U8(l.text);
    }
    // One click for the whole run: the Z pressed during the fade makes no sound.
    EXPECT_EQ(h.Clicks(), 1);
    EXPECT_EQ(h.g().keys.key[kit::key::Z], 2) << "the closing key counts as held, not as new";
    int x = 0, y = 0;
    // The script moved the mouse to (100, 100) while the sheet was up, so finding it at the centre
    // means that the report moved it back.
    h.g().kit.GetMouse(x, y);
    EXPECT_EQ(x, 400) << "the mouse put back";
    EXPECT_EQ(y, 300);
}

TEST_F(Report, EveryCloseInputWorks) {
    for (const std::string& close : {Tap(50, "RETURN"), Tap(50, "X"), Tap(50, "ESCAPE"), Tap(50, "H"), Click(50)}) {
        HudGame h(Tap(10, "H") + close);
        Prepare(h);
        // Counted after the fixture has made its own images, so that an equal count afterwards
        // means the report kept none of its own.
        const int images = h.backend->LiveImages();
        h.RunTo(11);
        EXPECT_GE(h.Frame(), 50) << close;
        EXPECT_LE(h.Frame(), 52) << close;
        EXPECT_EQ(h.backend->LiveImages(), images) << "the sheet and the picture are freed";
        h.RunTo(60);
        EXPECT_EQ(h.g().battle.MenuOpen, 0) << "Esc closing the report does not open the menu";
    }
}

// Frames from `from` up to (not including) `to` on which the battle would have seen the left button.
int FramesWithTheButton(HudGame& h, int from, int to) {
    int seen = 0;
    for (int f = from; f < to; ++f) {
        // One round per frame, since RunTo stops at f + 1. Adding the comparison counts the frames
        // on which the button's counter is above 0.
        h.RunTo(f + 1);
        seen += h.g().keys.leftButton > 0;
    }
    return seen;
}

TEST_F(Report, TheInputThatClosedItDoesNotActInTheBattle) {
    // The closing key or button stays down a few frames after the sheet has gone.
    struct Case {
        const char* name;
        std::string close;
    } cases[] = {
        {"Esc held", "50 key ESCAPE down\n56 key ESCAPE up\n"},
        {"click held", "50 button left down\n56 button left up\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudGame h(Tap(10, "H") + c.close + Click(70));
        Prepare(h);
        h.RunTo(11);
        ASSERT_GE(h.Frame(), 50);
        ASSERT_LE(h.Frame(), 52);
        // The frames from the closing of the sheet up to 59 include the release on frame 56, so
        // both the held part and the release are covered.
        EXPECT_EQ(FramesWithTheButton(h, h.Frame(), 60), 0) << "a held click would fire";
        EXPECT_EQ(h.g().battle.MenuOpen, 0) << "a held Esc would open the menu";
        h.RunTo(71);
        // A counter of 1 is the first frame of a press: the earlier press was hidden until its
        // release, and the next starts afresh.
        EXPECT_EQ(h.g().keys.leftButton, 1) << "a new click counts again";
    }
}

TEST(PauseMenu, TheClickThatResumedDoesNotFire) {
    // Item 0 (resume) is at y 159..222 once the panel is in; the click stays down for six frames.
    HudGame h(Tap(10, "ESCAPE") + Mouse(50, 720, 190) + "55 button left down\n61 button left up\n");
    h.RunTo(56);
    ASSERT_EQ(h.g().battle.MenuOpen, 0) << "the click resumed the battle";
    EXPECT_EQ(FramesWithTheButton(h, 56, 66), 0);
}

TEST_F(Report, HIsNotReadWhileTheMenuIsOpen) {
    HudGame h(Tap(10, "ESCAPE") + Tap(20, "H"));
    Prepare(h);
    h.RunTo(25);
    // A report would have run frames of its own inside the round of frame 20. An exact count of 25
    // means that each round took one frame.
    EXPECT_EQ(h.Frame(), 25) << "no modal report ran";
    EXPECT_GT(h.g().battle.MenuOpen, 0);
}

}  // namespace
