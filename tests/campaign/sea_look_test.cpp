// The sea's look and the battle settings of a sea file: time of day, fog, sky, water and land
// models, music, camera, outcome rules, the quick-use items and the screen-centre point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/headless/headless_backend.h"
#include "campaign/sea_fixture.h"
#include "ship/assembly.h"

namespace {

using zvtest::SeaGame;

// A triangle (0,0,0) (10,0,0) (0,10,0) whose first vertex is moved by `tag` along y, so that a model's
// bounds tell which file it came from.
std::string TaggedMqo(int tag) {
    // The lowest y of the bounds is -tag, because the other two vertices have y 0 and 10: tag 12
    // gives bounds from -12 to 10 in y. The tag must not be negative, since a raised first vertex
    // would leave the lowest y at 0 and the tag could not be read back.
    return "Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\nMaterial 1 {\r\n\t\"m\" col(1 1 1 1)\r\n}\r\n"
           "Object \"o\" {\r\n\tvisible 15\r\n\tvertex 3 {\r\n\t\t0 " + std::to_string(-tag) +
           " 0\r\n\t\t10 0 0\r\n\t\t0 10 0\r\n\t}\r\n\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
}

// The sky and water files, tagged 10 + n for skyN and 20 + n for waterN.
void WriteSkyAndWater(SeaGame& s) {
    // The models are loaded while a sea file is read, so these files must exist before the Battle
    // call. Sky tags run from 10 to 13 and water tags from 21 to 24, so a sky loaded in place of a
    // water shows up as a wrong number.
    for (int n = 0; n <= 3; ++n) s.hg.dir.Write("Media/Model/sky" + std::to_string(n) + ".mqo", TaggedMqo(10 + n));
    for (int n = 1; n <= 4; ++n) s.hg.dir.Write("Media/Model/water" + std::to_string(n) + ".mqo", TaggedMqo(20 + n));
}

// Reads back the number that TaggedMqo put in: bounds starting at y = -12 give 12. A missing model
// gives -1, which no tag used here equals. The bounds are expected in the model's own units, so
// the scale given to a sky or water does not change the result.
int Tag(kit::Kit& kit, int model) {
    kit::Vec3 lo, hi;
    if (model == kit::kInvalid || !kit.ModelBounds(model, lo, hi)) return -1;
    return static_cast<int>(std::lround(-lo.y));
}

// Whether a segment along z at (x, y) meets the model as it stands (scaled) now.
bool Hits(kit::Kit& kit, int model, float x, float y) {
    // Collision data keep the pose they were built with, so they are rebuilt here before the
    // query. The triangle is flat at z = 0 and the segment runs from z -5 to 5, so the model must
    // be neither moved along z nor turned for the answer to depend on x and y alone.
    kit.SetupCollision(model, 1, 1, 1);
    return kit.CollideSegment(model, {x, y, -5.0f}, {x, y, 5.0f}).hit;
}

// This is a reference into the backend, so its values change with later kit calls; copy the state
// when a before and after comparison is needed. The cast relies on the fixture running on the
// headless backend.
const kit::RenderState3D& State(SeaGame& s) {
    return static_cast<kit::HeadlessBackend&>(s.hg.kit().GetBackend()).lastState3D;
}

// The rows sit on both ends of the hour ranges 5 to 10, 11 to 15 and 16 to 19, with night from 20
// through 24 and from 0 to 4. Hour 24 is accepted and gives the same result as 0.
TEST(SeaLook, SeaTimeChoosesSkyWaterAndFogColourByTheHour) {
    struct Case {
        int hour;
        int sky, water;
        int r, g, b;
    } cases[] = {
        {5, 10, 21, 150, 140, 215},  {10, 10, 21, 150, 140, 215}, {11, 11, 21, 255, 255, 255},
        {15, 11, 21, 255, 255, 255}, {16, 12, 22, 255, 80, 80},   {19, 12, 22, 255, 80, 80},
        {20, 13, 21, 20, 40, 80},    {24, 13, 21, 20, 40, 80},    {0, 13, 21, 20, 40, 80},
        {4, 13, 21, 20, 40, 80},
    };
    for (const Case& c : cases) {
        // A new game for each hour, because models survive a load and a sky left from the previous
        // row could hide a failed one.
        SeaGame s;
        WriteSkyAndWater(s);
        s.Battle({"@SeaTime," + std::to_string(c.hour)});
        kit::Kit& kit = s.hg.kit();
        EXPECT_EQ(Tag(kit, s.setup().skyModel), c.sky) << c.hour;
        EXPECT_EQ(Tag(kit, s.setup().waterModel), c.water) << c.hour;
        EXPECT_EQ(s.setup().fogColour[0], c.r) << c.hour;
        EXPECT_EQ(s.setup().fogColour[1], c.g) << c.hour;
        EXPECT_EQ(s.setup().fogColour[2], c.b) << c.hour;
        // The colour is checked twice: as stored in the setup and as handed to the kit for
        // drawing.
        EXPECT_EQ(State(s).fogColour, kit::Rgb(c.r, c.g, c.b)) << c.hour;
    }
}

TEST(SeaLook, SeaTimeScalesTheSkyByTheDrawDistanceAndTheWaterByTwenty) {
    SeaGame s;
    WriteSkyAndWater(s);
    s.g().settings.ViewFar = 2000.0f;  // sky scale 3.8 across
    s.Battle({"@SeaTime,12"});
    kit::Kit& kit = s.hg.kit();
    // The triangle reaches x = 10, so a scale of 3.8 puts its corner at 38: 37 lies inside and 39
    // outside.
    EXPECT_TRUE(Hits(kit, s.setup().skyModel, 37.0f, 1.0f));
    EXPECT_FALSE(Hits(kit, s.setup().skyModel, 39.0f, 1.0f));
    // Scaled by 20, the corner lies at x = 200, and at x = 195 the slanted edge is 0.25 times the
    // height scale above zero. A hit at y = 0.1 and a miss at y = 1 therefore put the height scale
    // between 0.4 and 4: the factor of twenty applies across, not upwards, where it would raise
    // the edge to 5.
    EXPECT_TRUE(Hits(kit, s.setup().waterModel, 195.0f, 0.1f));
    EXPECT_FALSE(Hits(kit, s.setup().waterModel, 195.0f, 1.0f));
}

TEST(SeaLook, AnHourOutsideTheDayLeavesNoSkyAndNoWater) {
    for (int hour : {25, -1, 100}) {
        SeaGame s;
        WriteSkyAndWater(s);
        // Noon comes first so that there are models to remove, and the fog colour is then changed
        // from noon's white to 1,2,3. An hour out of range must drop both models yet leave that
        // colour alone.
        s.Battle({"@SeaTime,12", "@SeaFogColor,1,2,3", "@SeaTime," + std::to_string(hour)});
        EXPECT_EQ(s.setup().skyModel, -1) << hour;
        EXPECT_EQ(s.setup().waterModel, -1) << hour;
        EXPECT_EQ(State(s).fogColour, kit::Rgb(1, 2, 3)) << hour;  // the colour stays
    }
}

TEST(SeaLook, RealTimeFollowsTheClockAndSetsTheFogRange) {
    SeaGame s;
    WriteSkyAndWater(s);
    s.g().settings.ViewFar = 5000.0f;
    // The expected row depends on the real clock, so the hour is taken before the load and
    // compared after it; a run that crosses the full hour is skipped instead of failing.
    const int before = s.hg.kit().LocalTime().hour;
    s.Battle({"@SeaRealTime"});
    if (s.hg.kit().LocalTime().hour != before) GTEST_SKIP() << "the hour changed during the test";
    struct Part {
        int first, last, sky, water;
        float fogEnd;
    } parts[] = {{5, 10, 10, 24, 4400.0f}, {11, 15, 11, 21, 4900.0f}, {16, 19, 12, 22, 4150.0f},
                 {20, 23, 13, 23, 3900.0f}, {0, 4, 13, 23, 3900.0f}};
    // The ranges cover hours 0 to 23 without gaps or overlaps, so a run checks exactly one row,
    // the one for the current hour. Morning and night expect waters 24 and 23 here, where @SeaTime
    // gives 21 for both.
    for (const Part& p : parts) {
        if (before < p.first || before > p.last) continue;
        EXPECT_EQ(Tag(s.hg.kit(), s.setup().skyModel), p.sky);
        EXPECT_EQ(Tag(s.hg.kit(), s.setup().waterModel), p.water);
        EXPECT_FLOAT_EQ(State(s).fogStart, 0.0f);
        EXPECT_FLOAT_EQ(State(s).fogEnd, p.fogEnd);
    }
    // The sky is scaled (19, 10, 19) whatever the draw distance.
    EXPECT_TRUE(Hits(s.hg.kit(), s.setup().skyModel, 185.0f, 0.5f));
    // With a scale of 19 the corner lies at x = 190, so 185 is inside and 195 outside. A scale
    // proportional to the draw distance, 3.8 at 2000, would be 9.5 here and put the corner at 95.
    EXPECT_FALSE(Hits(s.hg.kit(), s.setup().skyModel, 195.0f, 0.5f));
}

TEST(SeaLook, SkyWaterAndLandModelsAreReplacedAndReleased) {
    SeaGame s;
    s.hg.dir.Write("Media/Model/a.mqo", TaggedMqo(1));
    s.hg.dir.Write("Media/Model/b.mqo", TaggedMqo(2));
    kit::Kit& kit = s.hg.kit();
    // Sky and land share one file while the water has another, so the tags show that each command
    // fills its own model.
    s.Battle({"@SeaSkyModel,Media\\Model\\a.mqo", "@SeaWaterModel,Media\\Model\\b.mqo",
              "@SeaLandModel,Media\\Model\\a.mqo,5,1,9,1,1"});
    EXPECT_EQ(Tag(kit, s.setup().skyModel), 1);
    EXPECT_EQ(Tag(kit, s.setup().waterModel), 2);
    EXPECT_EQ(Tag(kit, s.setup().landModel), 1);
    EXPECT_EQ(s.setup().landDivisions[0], 5);
    EXPECT_EQ(s.setup().landDivisions[1], 4);  // below 3 becomes 4
    EXPECT_EQ(s.setup().landDivisions[2], 9);
    EXPECT_EQ(s.setup().landFlag, 1);
    EXPECT_EQ(s.setup().landDrawnLast, 1);

    // Models are not reset by a load; the commands replace and release them.
    s.Battle({"@SeaSkyModel,Media\\Model\\b.mqo", "@SeaLandDel", "@SeaWaterModel,..\\b.mqo"});
    EXPECT_EQ(Tag(kit, s.setup().skyModel), 2);
    EXPECT_EQ(s.setup().landModel, -1);
    // The water of the first load is gone as well: the old model is released even when the new
    // path is refused.
    EXPECT_EQ(s.setup().waterModel, -1);  // an unsafe path loads nothing
    // The divisions and flag no longer hold the 5 and 1 of the first load.
    EXPECT_EQ(s.setup().landDivisions[0], 2);
    EXPECT_EQ(s.setup().landFlag, 0);

    // The first command loads a land so that the second has something to release; the load before
    // this one already ended without land.
    s.Battle({"@SeaLandModel,Media\\Model\\a.mqo,1,2,3,2,0", "@SeaLandModel"});
    EXPECT_EQ(s.setup().landModel, -1);  // without a file the land stays released
}

TEST(SeaLook, ThePlacedLandGetsItsPoseAndCollision) {
    SeaGame s;
    // Tag 0 leaves the first vertex at the model's origin, so the placed triangle starts exactly
    // at the land's position.
    s.hg.dir.Write("Media/Model/land.mqo", TaggedMqo(0));
    kit::Kit& kit = s.hg.kit();
    s.Battle({"@SeaLandModel,Media\\Model\\land.mqo,3,3,3,0,0", "@SeaLandSize,10,10,1", "@SeaLandPos,1000,0,50",
              "@SeaLandRot,0,0,0"});
    const int land = s.setup().landModel;
    EXPECT_EQ(s.setup().landPlaced, 1);
    EXPECT_FLOAT_EQ(s.setup().landScale[0], 10.0f);
    EXPECT_FLOAT_EQ(s.setup().landPosition[2], 50.0f);
    EXPECT_EQ(kit.ModelPosition(land).x, 1000.0f);
    // The collision data stand where the land was placed and at its size.
    EXPECT_TRUE(kit.CollideSegment(land, {1050.0f, 5.0f, 40.0f}, {1050.0f, 5.0f, 60.0f}).hit);
    // Scaled by 10 and placed at (1000, 0, 50), the triangle spans x 1000 to 1100 at z = 50, so
    // the segment above hits it. This one would hit a triangle scaled but left at the origin,
    // which catches collision data built before the placement.
    EXPECT_FALSE(kit.CollideSegment(land, {5.0f, 5.0f, -10.0f}, {5.0f, 5.0f, 10.0f}).hit);

    // The file gives degrees and the setup keeps radians, so 90 is stored as about 1.5708.
    s.Battle({"@SeaLandRot,0,90,180"});
    EXPECT_FLOAT_EQ(s.setup().landRotation[1], 90.0f * 3.1415927f / 180.0f);
    EXPECT_FLOAT_EQ(s.setup().landRotation[2], 3.1415927f);

    // @SkipShip16 takes the land out of placement.
    s.Battle({"@SeaLandPos,1,2,3", "@SkipShip16"});
    EXPECT_EQ(s.setup().landPlaced, 0);
    // Battle sets the ship count to 0 before loading, so this 1 comes from @SkipShip16, which
    // counts as a ship although it has no block.
    EXPECT_EQ(s.g().mission.ShipCount, 1);
}

TEST(SeaLook, FogCommandsAndTheMissionFog) {
    SeaGame s;
    s.g().settings.ViewFar = 3000.0f;
    s.g().settings.FogStart = 7.0f;
    s.g().settings.FogEnd = 2900.0f;
    struct Case {
        std::string line;
        // Mode 0 ignores the stored range and uses the settings, hence a start of 7 and not 0.
        // Mode 1 uses both stored numbers as they are. Mode 2 keeps the start but takes the end as
        // a fraction of the draw distance: 0.5 * 3000 = 1500. In the last row both command names
        // stand on one line and mode 1 wins, so the end stays 2 and does not become 6000.
        int mode;
        float start, end;      // stored
        float kitStart, kitEnd;  // after ApplyMissionFog
    } cases[] = {
        {"@Title,no fog command", 0, 0.0f, 2900.0f, 7.0f, 2900.0f},
        {"@SeaSetFogStartEndRewite,100,1500", 1, 100.0f, 1500.0f, 100.0f, 1500.0f},
        {"@SeaSetFogStartEndSacle,50,0.5", 2, 50.0f, 0.5f, 50.0f, 1500.0f},
        {"@SeaSetFogStartEndSacle,1,2,@SeaSetFogStartEndRewite", 1, 1.0f, 2.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        s.Battle({c.line});
        EXPECT_EQ(s.setup().fogMode, c.mode) << c.line;
        EXPECT_FLOAT_EQ(s.setup().fogStart, c.start) << c.line;
        EXPECT_FLOAT_EQ(s.setup().fogEnd, c.end) << c.line;
        zv::ApplyMissionFog(s.g());
        EXPECT_FLOAT_EQ(State(s).fogStart, c.kitStart) << c.line;
        EXPECT_FLOAT_EQ(State(s).fogEnd, c.kitEnd) << c.line;
    }
    // Colour parts are held to 0 to 255 before they are stored, so 300 becomes 255 and -4 becomes
    // 0.
    s.Battle({"@SeaFogColor,300,-4,128"});
    EXPECT_EQ(State(s).fogColour, kit::Rgb(255, 0, 128));
    EXPECT_EQ(s.setup().fogColour[0], 255);
    EXPECT_EQ(s.setup().fogColour[1], 0);
}

TEST(SeaLook, ANamePlateBuiltMidBattleKeepsTheMissionFog) {
    // A craft launch or a revival builds a plate while the battle runs: the view stays as it is.
    SeaGame s;
    s.g().settings.ViewFar = 3000.0f;
    s.g().settings.FogEnd = 2900.0f;
    struct Case {
        std::string line;
        float start, end;
    } cases[] = {{"@SeaSetFogStartEndRewite,100,1500", 100.0f, 1500.0f}, {"@SeaSetFogStartEndSacle,50,0.5", 50.0f, 1500.0f}};
    for (const Case& c : cases) {
        std::vector<std::string> lines = {c.line};
        for (const auto& l : zvtest::ShipBlock("Data\\Ship\\Big.dat", 0, {"@SetNameShip16,旗艦"})) lines.push_back(l);
        s.Battle(lines);
        ASSERT_EQ(s.g().mission.ShipCount, 1) << c.line;
        zv::ApplyMissionFog(s.g());  // as the sortie does
        // A copy, not a reference: State returns the live state, and a reference would compare the
        // state after the build with itself.
        const kit::RenderState3D before = State(s);
        const kit::View3D view = static_cast<kit::HeadlessBackend&>(s.hg.kit().GetBackend()).lastView;
        // Slot 3 lies beyond the single ship loaded, as for a craft that joins later.
        zv::BuildNamePlate(s.g(), "救援艇", 3, -1, 0);
        // Without a plate actually built, the unchanged view below would prove nothing.
        EXPECT_NE(s.ship(3).namePlate, kit::kInvalid) << c.line;
        EXPECT_EQ(State(s).fog, before.fog) << c.line;
        EXPECT_FLOAT_EQ(State(s).fogStart, c.start) << c.line;
        EXPECT_FLOAT_EQ(State(s).fogEnd, c.end) << c.line;
        const kit::View3D after = static_cast<kit::HeadlessBackend&>(s.hg.kit().GetBackend()).lastView;
        EXPECT_FLOAT_EQ(after.nearPlane, view.nearPlane) << c.line;
        EXPECT_FLOAT_EQ(after.farPlane, view.farPlane) << c.line;
    }
}

TEST(SeaLook, MusicCameraAndOpeningScene) {
    SeaGame s;
    // A value set by hand lets the test tell an ignored command from one that stores a default.
    // Both -1 and 12 must leave the 6, while 9 is accepted.
    s.setup().bgmIndex = 6;
    s.Battle({"@SeaSetBGM,-1"});
    EXPECT_EQ(s.setup().bgmIndex, 6);  // left as it was
    s.Battle({"@SeaSetBGM,12"});
    EXPECT_EQ(s.setup().bgmIndex, 6);
    s.Battle({"@SeaSetBGM,9", "@SetCam,1,2,3,180,-90", "@SeaOPAdv,Data\\ADV\\op.txt"});
    EXPECT_EQ(s.setup().bgmIndex, 9);
    EXPECT_FLOAT_EQ(s.setup().cameraPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(s.setup().cameraYaw, 3.1415927f);
    EXPECT_FLOAT_EQ(s.setup().cameraPitch, -3.1415927f / 2);
    EXPECT_STREQ(s.setup().openingScene, "Data\\ADV\\op.txt");
    s.Summary({"@SeaSetBGM,2", "@SeaOPAdv,x"});
    EXPECT_EQ(s.setup().bgmIndex, 9);  // a summary read never sets the music
    // The scene of the battle before is cleared, and the x in this summary is not taken either.
    EXPECT_STREQ(s.setup().openingScene, "");
}

TEST(SeaLook, WinTableRows) {
    struct Case {
        std::string line;
        int side;
        // The word in the command picks the column: 沈没 fills sink and 撃破 fills disable, each with
        // its scene. 沈没撃破 holds both words but fills disable alone, and 全滅 matches neither, so its
        // row stays empty.
        double sink, disable;
        const char* sinkScene;
        const char* disableScene;
    } cases[] = {
        {"@SetSeaWinCost,沈没,3,100,win.txt", 3, 100.0, 0.0, "win.txt", ""},
        {"@SetSeaWinCost,敵撃破,4,-50,lose.txt", 4, 0.0, -50.0, "", "lose.txt"},
        {"@SetSeaWinCost,沈没撃破,5,70,both.txt", 5, 0.0, 70.0, "", "both.txt"},
        {"@SetSeaWinCost,全滅,6,70,none.txt", 6, 0.0, 0.0, "", ""},
        {"@SetSeaWinCost,沈没,41,70,far.txt", 40, 0.0, 0.0, "", ""},
        {"@SetSeaWinCost,沈没,-1,70,far.txt", 0, 0.0, 0.0, "", ""},
    };
    for (const Case& c : cases) {
        SeaGame s;
        s.Battle({c.line});
        // For sides 41 and -1 the rows looked at are 40 and 0, to show that a side out of range is
        // dropped and not moved to the nearest row.
        const zv::WinRow& row = s.setup().winTable[c.side];
        EXPECT_DOUBLE_EQ(row.sink, c.sink) << c.line;
        EXPECT_DOUBLE_EQ(row.disable, c.disable) << c.line;
        EXPECT_STREQ(row.sinkScene, c.sinkScene) << c.line;
        EXPECT_STREQ(row.disableScene, c.disableScene) << c.line;
    }
    SeaGame s;
    s.Battle({"@SetSeaWinCost,沈没,3,100,win.txt"});
    s.Battle({"@Title"});
    EXPECT_DOUBLE_EQ(s.setup().winTable[3].sink, 0.0);  // every load starts from an empty table
    EXPECT_STREQ(s.setup().winTable[3].sinkScene, "");
}

TEST(SeaLook, PlayerSunkSceneMakesThePlayersSideLose) {
    SeaGame s;
    s.Battle({"@SetSeaPCDSAdv,Data\\ADV\\sunk.txt", "@BiginShip16", "@IFFShip16,2", "@EndShip16"});
    EXPECT_STREQ(s.setup().playerSunkScene, "Data\\ADV\\sunk.txt");
    EXPECT_EQ(s.ship(0).slotRole, 1);
    // The loss is entered in the row of the side that ship 0 belongs to, here 2, although the
    // scene command stands before the block that sets this side.
    EXPECT_DOUBLE_EQ(s.setup().winTable[2].sink, -100.0);

    // Before or after the player's ship block alike; other ships and the next mission get role 0.
    s.ship(1).slotRole = -3;  // a craft launched in the last battle
    // Here the command follows both blocks, and slot 1 carries a stale role that the load has to
    // clear.
    s.Battle({"@BiginShip16", "@EndShip16", "@BiginShip16", "@EndShip16", "@SetSeaPCDSAdv,sunk.txt"});
    EXPECT_EQ(s.ship(0).slotRole, 1);
    EXPECT_EQ(s.ship(1).slotRole, 0);
    s.Battle({"@Title"});
    EXPECT_EQ(s.ship(0).slotRole, 0);
    EXPECT_STREQ(s.setup().playerSunkScene, "");

    SeaGame t;
    t.Battle({"@SetSeaWinCost,沈没,0,-40,x.txt", "@SetSeaPCDSAdv,y.txt"});
    // The -100 is filled in when the row has no sink value yet; this row already holds -40. There
    // is no ship block, so ship 0 is on side 0.
    EXPECT_DOUBLE_EQ(t.setup().winTable[0].sink, -40.0);  // a threshold of its own stays
    SeaGame u;
    u.Battle({"@SetSeaImpossibleAdv,imp.txt"});
    // The other scene command stores its scene without touching the win table.
    EXPECT_DOUBLE_EQ(u.setup().winTable[0].sink, 0.0);
    EXPECT_STREQ(u.setup().impossibleScene, "imp.txt");
}

TEST(SeaLook, TimeLimitAndCapturePoint) {
    SeaGame s;
    // A marker put in by hand: finding it after the load shows that the second scene was left
    // untouched.
    s.setup().capture.contestedScene[0] = 'k';
    s.setup().capture.contestedScene[1] = '\0';
    s.Battle({"@SeaSetTimeLimit,90,-100,time.txt", "@SeaSetTGPos,3,10,20,30,500,25.5,cap.txt,0,other.txt"});
    // The limit is stored as 60 times the number in the file: 90 * 60 = 5400.
    EXPECT_EQ(s.setup().timeLimit, 5400);
    EXPECT_DOUBLE_EQ(s.setup().timeLimitPoints, -100.0);
    EXPECT_STREQ(s.setup().timeLimitScene, "time.txt");
    const zv::CapturePoint& c = s.setup().capture;
    EXPECT_EQ(c.enabled, 1);
    EXPECT_EQ(c.side, 3);
    EXPECT_FLOAT_EQ(c.position[2], 30.0f);
    EXPECT_FLOAT_EQ(c.radius, 500.0f);
    EXPECT_DOUBLE_EQ(c.points, 25.5);
    EXPECT_STREQ(c.scene, "cap.txt");
    EXPECT_EQ(c.contested, 0);
    EXPECT_STREQ(c.contestedScene, "k");  // only a contested point takes the second scene

    s.Battle({"@SeaSetTGPos,77,1,2,3,4,5,a.txt,1,b.txt", "@SeaSetTimeLimit,99999999,1"});
    // Side 77 is out of range and becomes 0; the 3 from the load before does not remain.
    EXPECT_EQ(s.setup().capture.side, 0);
    EXPECT_EQ(s.setup().capture.contested, 1);
    EXPECT_STREQ(s.setup().capture.contestedScene, "b.txt");
    // 99999999 * 60 is 5999999940, more than an int can hold.
    EXPECT_EQ(s.setup().timeLimit, 2147483647);  // too long a limit is held at the largest count

    s.Battle({"@Title"});
    EXPECT_EQ(s.setup().capture.enabled, 0);
    EXPECT_EQ(s.setup().timeLimit, 0);
    EXPECT_STREQ(s.setup().capture.scene, "");
    EXPECT_EQ(s.setup().capture.side, 0);
}

TEST(SeaLook, QuickItemsComeFromTheFirstItemAndWhatIsCarried) {
    SeaGame s;
    zv::Items& items = s.g().items;
    // The first item in the list is carried in two separate places, so its count must be the sum 3
    // + 2 = 5. The seven anchors belong to another item and must not be added.
    items.carried[1] = {"修理キット", 0, 3};
    items.carried[4] = {"修理キット", 0, 2};
    items.carried[2] = {"Anchor", 1, 7};
    s.Summary({"@Title"});
    for (const zv::QuickItem& q : s.g().mission.quickItems) {
        EXPECT_EQ(q.item, 0);
        EXPECT_EQ(q.count, 5);
    }
    // An empty list leaves no first item, so the quick slots must show -1 and a count of 0.
    zv::ParseItemList("", items, nullptr);
    s.Battle({"@Title"});
    for (const zv::QuickItem& q : s.g().mission.quickItems) {
        EXPECT_EQ(q.item, -1);
        EXPECT_EQ(q.count, 0);
    }
}

TEST(SeaLook, TheLoadResetsTheBattleValues) {
    SeaGame s;
    s.setup().VictoryGauge = 50;
    s.setup().DefeatGauge = 20;
    s.setup().CaptureProgress = 10;
    s.g().battle.AnchorsLeft = 0;
    s.g().battle.SelectedWeapon = 4;
    s.g().mission.ai[7].slot = 7;
    s.g().mission.ai[7].startDelay = 1;
    // A summary read is used on purpose: these resets belong to both modes. The values set above
    // differ from the expected ones, so a skipped reset would show.
    s.Summary({"@Title"});
    EXPECT_EQ(s.setup().VictoryGauge, 0.0);
    EXPECT_EQ(s.setup().DefeatGauge, 0.0);
    EXPECT_EQ(s.setup().CaptureProgress, 0.0);
    EXPECT_EQ(s.g().battle.AnchorsLeft, 1);
    EXPECT_EQ(s.g().battle.SelectedWeapon, 0);
    EXPECT_EQ(s.g().mission.ai[7].slot, -1);
    EXPECT_EQ(s.g().mission.ai[7].startDelay, 360);
}

TEST(SeaLook, TheScreenCentreIsTheWorldPointUnderTheMiddleOfTheScreen) {
    SeaGame s;
    // The camera must be set before the load, because the point is worked out during it from the
    // view of that moment.
    s.hg.kit().SetCamera({0.0f, 100.0f, -300.0f}, {0.0f, 0.0f, 0.0f});
    s.Battle({"@Title"});
    const kit::Vec3 expected = s.hg.kit().ScreenToWorld({400.0f, 300.0f, 0.5f});
    EXPECT_FLOAT_EQ(s.setup().screenCentre[0], expected.x);
    EXPECT_FLOAT_EQ(s.setup().screenCentre[1], expected.y);
    EXPECT_FLOAT_EQ(s.setup().screenCentre[2], expected.z);
    // On the line from the eye through the target.
    EXPECT_NEAR(s.setup().screenCentre[0], 0.0f, 1e-2);
    // From the eye at y 100, z -300 to the origin, y falls by 100 while z grows by 300. That ratio
    // holds at whatever distance along the line the point lies, so this check does not depend on
    // the depth of 0.5.
    EXPECT_NEAR((s.setup().screenCentre[1] - 100.0f) / (s.setup().screenCentre[2] + 300.0f), -100.0f / 300.0f, 1e-3);
}

}  // namespace
