// The harbor's added models on the headless kit: "AddModel.dat" read field by field, models and the
// dock loaded from it, script-added entries, name plates, picking by ray, activation and its script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "app/spine.h"
#include "campaign/added_models.h"
#include "campaign/item_screens.h"
#include "campaign/script.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "kit/math3d.h"

namespace {

constexpr float kPi = 3.14159265f;

// A closed box model between two corners.
std::string BoxMqo(kit::Vec3 lo, kit::Vec3 hi) {
    // Corners 0 to 3 go round the low z side and 4 to 7 repeat that order on the high z side, so
    // corner i + 4 stands straight across from corner i. The face list below counts on this order.
    const kit::Vec3 v[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"box\" {\r\n\tvertex 8 {\r\n";
    char line[96];
    for (const kit::Vec3& p : v) {
        std::snprintf(line, sizeof line, "\t\t%g %g %g\r\n", p.x, p.y, p.z);
        out += line;
    }
    // Six quads, wound alike: by the right-hand rule their normals point out of the box. Face 0 3
    // 2 1, for one, gives -z on the low z side.
    out += "\t}\r\n\tface 6 {\r\n\t\t4 V(0 3 2 1)\r\n\t\t4 V(4 5 6 7)\r\n\t\t4 V(0 4 7 3)\r\n"
           "\t\t4 V(1 2 6 5)\r\n\t\t4 V(0 1 5 4)\r\n\t\t4 V(3 7 6 2)\r\n\t}\r\n}\r\nEof\r\n";
    return out;
}

// ---- the file, without a kit ----

TEST(AddModelFile, LinesFieldByField) {
    std::string kana;
    for (int i = 0; i < 20; ++i) kana += "あ";  // 40 bytes: cut to 15 characters
    // Nine lines make six entries: the comment, the keyword "AddModelX" and the dock's "LoadDoc"
    // line add none. The fields run name, model file, position, plate mode, rotation, script,
    // scale.
    const std::string text =
        "# comment\r\n"
        "AddModel,水兵,Media\\Model\\S.mqo,-110,14,40,1,0,90,-45,Data\\SCR\\S.txt,2,3,4\r\n"
        "AddModel,副長\r\n"
        "AddModel, ,Media\\M.mqo,1,2,3,1\r\n"
        "AddModel,数,M.mqo,x,nan,1e39,2,inf,0,0,,0,-1,abc\r\n"
        "AddModel,外,..\\evil.mqo,0,0,0,0,0,0,0,/etc/passwd,1,1,1\r\n"
        "AddModelX,無視,M.mqo\r\n"
        "LoadDoc,Media\\Model\\Doc.mqo,0,0,0,0,0,0,1,1,1,16,4,16\r\n"
        "AddModel," + kana + ",M.mqo,0,0,0,-1\r\n";
    const std::vector<zv::AddedModel> m = zv::ParseAddModelLines(text);
    ASSERT_EQ(m.size(), 6u);

    EXPECT_STREQ(m[0].name, "水兵");
    EXPECT_STREQ(m[0].modelFile, "Media\\Model\\S.mqo");
    EXPECT_FLOAT_EQ(m[0].position[0], -110.0f);
    EXPECT_FLOAT_EQ(m[0].position[2], 40.0f);
    EXPECT_EQ(m[0].plateMode, 1);
    // The file gives degrees and the entry holds radians, so 90 becomes pi / 2.
    EXPECT_NEAR(m[0].rotation[1], kPi / 2, 1e-6);
    EXPECT_NEAR(m[0].rotation[2], -kPi / 4, 1e-6);
    EXPECT_STREQ(m[0].script, "Data\\SCR\\S.txt");
    EXPECT_FLOAT_EQ(m[0].scale[0], 2.0f);
    EXPECT_FLOAT_EQ(m[0].scale[2], 4.0f);
    // Parsing only fills in the text's values; -1 stands for no model loaded yet.
    EXPECT_EQ(m[0].model, -1);
    EXPECT_FLOAT_EQ(m[0].activationDistance, 0.0f) << "file entries cannot be activated";
    EXPECT_EQ(m[0].keepFacing, 0);

    // Missing fields: no files, numbers 0, scale 1.
    EXPECT_STREQ(m[1].name, "副長");
    EXPECT_STREQ(m[1].modelFile, "");
    EXPECT_STREQ(m[1].script, "");
    EXPECT_EQ(m[1].plateMode, 0);
    // An absent scale has to be 1, since 0 would flatten the model to nothing.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m[1].scale[k], 1.0f);

    EXPECT_STREQ(m[2].name, "");
    // The line asks for plate mode 1, but the name, a single space, reads as empty and overrides
    // it with -1.
    EXPECT_EQ(m[2].plateMode, -1) << "an empty name has no plate";

    // Numbers that do not read are 0; a plate mode outside -1..1 is 0.
    EXPECT_FLOAT_EQ(m[3].position[0], 0.0f);
    EXPECT_FLOAT_EQ(m[3].position[1], 0.0f);
    // 1e39 is a well-formed number but exceeds what a float can hold, so it counts as unreadable
    // too.
    EXPECT_FLOAT_EQ(m[3].position[2], 0.0f);
    EXPECT_EQ(m[3].plateMode, 0);
    EXPECT_FLOAT_EQ(m[3].rotation[0], 0.0f);
    // After the rotation inf,0,0 the merged ",," leaves "0" as the script, so the scale starts at
    // -1. Then "abc" is present but unreadable and gives 0, while the third scale is absent and
    // gives 1.
    EXPECT_FLOAT_EQ(m[3].scale[0], -1.0f);  // ",," is one separator: the fields move up
    EXPECT_FLOAT_EQ(m[3].scale[1], 0.0f);
    EXPECT_FLOAT_EQ(m[3].scale[2], 1.0f);

    // Unsafe paths are dropped, the entry stays so that later owners keep their numbers.
    EXPECT_STREQ(m[4].name, "外");
    // The model path climbs out with ".." and the script path is absolute; each is blanked by
    // itself while the name stays.
    EXPECT_STREQ(m[4].modelFile, "");
    EXPECT_STREQ(m[4].script, "");

    // 30 bytes end on a whole character whether one takes two bytes or three; a 31st byte would
    // leave part of the next one behind.
    EXPECT_EQ(std::string(m[5].name), kana.substr(0, 30)) << "cut at 31 bytes on a character boundary";
    EXPECT_EQ(m[5].plateMode, -1);
}

// The first twenty lines win: n0 to n19 are kept and n20 to n24 are dropped. The lines end in a
// bare "\n" here, which reads as well as "\r\n".
TEST(AddModelFile, AtMostTwentyEntries) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "AddModel,n" + std::to_string(i) + ",M.mqo,0,0,0\n";
    const std::vector<zv::AddedModel> m = zv::ParseAddModelLines(text);
    ASSERT_EQ(m.size(), 20u);
    EXPECT_STREQ(m[19].name, "n19");
    EXPECT_TRUE(zv::ParseAddModelLines("").empty());
}

// A dock line has neither a name, a plate mode nor a script: after the model file come position,
// rotation in degrees, scale and three division counts.
TEST(AddModelFile, DockLine) {
    zv::DockPlacement d;
    EXPECT_FALSE(zv::ParseDockLine("AddModel,a,M.mqo\n", d));
    ASSERT_TRUE(zv::ParseDockLine("LoadDoc,Media\\D.mqo,1,2,3,90,0,-90,2,2,2,0,1,2\nLoadDoc,X.mqo,9,9,9,0,0,0,1,1,1,8,8,8\n", d));
    EXPECT_STREQ(d.modelFile, "Media\\D.mqo") << "the first line counts";
    EXPECT_FLOAT_EQ(d.position[2], 3.0f);
    EXPECT_NEAR(d.rotation[0], kPi / 2, 1e-6);
    EXPECT_NEAR(d.rotation[2], -kPi / 2, 1e-6);
    EXPECT_FLOAT_EQ(d.scale[1], 2.0f);
    // The counts 0, 1 and 2 become 4 and not the nearest valid count; 3 is accepted as it stands
    // further down.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(d.divisions[k], 4) << k;
    ASSERT_TRUE(zv::ParseDockLine("LoadDoc,..\\D.mqo,0,0,0,0,0,0,1,1,1,3,8,99999\n", d));
    // A refused path still returns true with the other fields read, so the caller has to check
    // modelFile for being empty.
    EXPECT_STREQ(d.modelFile, "");
    EXPECT_EQ(d.divisions[0], 3);
    EXPECT_EQ(d.divisions[1], 8);
    // Large counts are capped: 99999 comes out as 64.
    EXPECT_EQ(d.divisions[2], 64);
}

// ---- on the kit ----

class AddedModels : public ::testing::Test {
protected:
    // The sizes tell the models apart: the standard dock reaches x 100 and the pier x 50, Near has
    // its centre at y 10, and Rod is long in z but thin in x, so a quarter turn shows.
    AddedModels() {
        hg.dir.Write("Media/Model/Near.mqo", BoxMqo({-10, 0, -10}, {10, 20, 10}));
        hg.dir.Write("Media/Model/Rod.mqo", BoxMqo({-1, 0, -50}, {1, 10, 50}));
        hg.dir.Write("Media/Model/Doc.mqo", BoxMqo({-100, -5, -100}, {100, 0, 100}));
        hg.dir.Write("Media/Model/Pier.mqo", BoxMqo({-50, -5, -50}, {50, 0, 50}));
    }
    zv::Game& g() { return hg.g(); }
    zv::AddedModel& E(int i) { return g().addedModels.entries[i]; }
    // Puts a script-added entry at `i` standing at `pos`.
    void Place(int i, const char* file, kit::Vec3 pos, float distance = 0.0f) {
        // The entry is built from defaults and assigned whole, so a rotation or script from an
        // earlier use of the slot does not carry over.
        zv::AddedModel m;
        m.inUse = 1;
        std::snprintf(m.name, sizeof m.name, "m%d", i);
        std::snprintf(m.modelFile, sizeof m.modelFile, "%s", file);
        m.position[0] = pos.x, m.position[1] = pos.y, m.position[2] = pos.z;
        m.activationDistance = distance;
        E(i) = m;
        // Loading works on the entry in the slot, so the file name and position must already be
        // there.
        zv::LoadAddedModel(g(), i);
        // A failed ASSERT leaves only this helper, and the calling test runs on. It also needs the
        // function to return void.
        ASSERT_NE(E(i).model, -1);
    }

    zvtest::HeadlessGame hg;
};

TEST_F(AddedModels, LoadedFromTheFile) {
    hg.dir.Write("Data/AddModel.dat",
                 "LoadDoc,Media\\Model\\Pier.mqo,0,14,0,0,0,0,1,1,1,16,4,16\r\n"
                 "AddModel,水兵,Media\\Model\\Near.mqo,5,0,7,1,0,90,0,Data\\SCR\\a.txt,2,1,1\r\n"
                 "AddModel, ,Media\\Model\\Near.mqo,0,0,0,0\r\n"
                 "AddModel,無い,Media\\Model\\Missing.mqo,0,0,0,0\r\n");
    E(7).inUse = 1;  // an entry left from a script is cleared
    zv::LoadAddedModels(g());
    ASSERT_EQ(E(0).inUse, 1);
    EXPECT_NE(E(0).model, -1);
    EXPECT_NE(E(0).plate, -1);
    EXPECT_EQ(E(0).loadTried, 1);
    // Near is 20 high, so its centre lies at y 10. The centre is kept relative to the model: x
    // stays 0 although the entry stands at x 5.
    EXPECT_FLOAT_EQ(E(0).centre[1], 10.0f) << "the model's centre";
    EXPECT_FLOAT_EQ(E(0).centre[0], 0.0f);
    EXPECT_NE(E(1).model, -1);
    EXPECT_EQ(E(1).plate, -1);
    EXPECT_EQ(E(1).plateMode, -1);
    // The failed entry keeps its slot, so the numbers of entries after it would not shift.
    EXPECT_EQ(E(2).inUse, 1) << "a model that does not load still counts";
    EXPECT_EQ(E(2).model, -1);
    EXPECT_EQ(E(3).inUse, 0);
    EXPECT_EQ(E(7).inUse, 0);

    // The placed model answers rays where the file put it.
    EXPECT_EQ(zv::AddedModelOnRay(g(), {5, 10, 100}, {5, 10, 30}), -1) << "entry 0 stands at z 7";
    // Entry 1 at the origin lies on this ray too, but reaches only z 10. Coming from z 100 the ray
    // meets entry 0 first.
    EXPECT_EQ(zv::AddedModelOnRay(g(), {5, 10, 100}, {5, 10, 0}), 0);

    // The data folder's own file comes first; a missing file leaves no models.
    std::snprintf(g().run.DataFolder, sizeof g().run.DataFolder, "Mod");
    hg.dir.Write("Mod/AddModel.dat", "AddModel,改,Media\\Model\\Near.mqo,0,0,0,0\r\n");
    zv::LoadAddedModels(g());
    EXPECT_STREQ(E(0).name, "改");
    // The new file has one line, so the second entry of the file loaded before must be gone.
    EXPECT_EQ(E(1).inUse, 0);
    // Both copies are removed, so that neither folder can still supply a file.
    std::remove((hg.dir.Path() / "Mod/AddModel.dat").c_str());
    std::remove((hg.dir.Path() / "Data/AddModel.dat").c_str());
    zv::LoadAddedModels(g());
    for (int i = 0; i < zv::AddedModelCount; ++i) {
        EXPECT_EQ(E(i).inUse, 0) << i;
        EXPECT_EQ(E(i).model, -1) << i;
        EXPECT_EQ(E(i).plate, -1) << i;
    }
}

TEST_F(AddedModels, TheDock) {
    // No file: the standard dock, unplaced.
    zv::LoadDock(g());
    EXPECT_NE(g().addedModels.dock, -1);

    hg.dir.Write("Data/AddModel.dat", "LoadDoc,Media\\Model\\Pier.mqo,0,14,0,0,90,0,1,1,1,0,1,2\r\n");
    zv::LoadDock(g());
    const zv::DockPlacement& d = g().addedModels.dockPlacement;
    EXPECT_STREQ(d.modelFile, "Media\\Model\\Pier.mqo");
    EXPECT_FLOAT_EQ(d.position[1], 14.0f);
    // The line's 0,1,2 are too small and turn into the default 4 on this path as well.
    EXPECT_EQ(d.divisions[0], 4);
    kit::Vec3 lo, hi;
    ASSERT_TRUE(hg.kit().ModelBounds(g().addedModels.dock, lo, hi));
    EXPECT_FLOAT_EQ(hi.x, 50.0f) << "the pier, not the standard dock";
    // The pier's box is 5 deep with its top at 0, so placed at y 14 it fills y 9 to 14, and the
    // segment from y 30 down to 0 passes through it.
    EXPECT_TRUE(hg.kit().CollideSegment(g().addedModels.dock, {0, 30, 0}, {0, 0, 0}).hit);

    // A "LoadDoc" model that is missing: the standard dock at the origin.
    hg.dir.Write("Data/AddModel.dat", "LoadDoc,Media\\Model\\Gone.mqo,0,14,0,0,90,0,1,1,1,8,8,8\r\n");
    zv::LoadDock(g());
    ASSERT_NE(g().addedModels.dock, -1);
    ASSERT_TRUE(hg.kit().ModelBounds(g().addedModels.dock, lo, hi));
    EXPECT_FLOAT_EQ(hi.x, 100.0f);
    // The fallback resets the placement along with the model: neither the failed line's height of
    // 14 nor its 8 divisions may apply to the standard dock.
    EXPECT_FLOAT_EQ(g().addedModels.dockPlacement.position[1], 0.0f);
    EXPECT_EQ(g().addedModels.dockPlacement.divisions[0], 4);

    zv::ReleaseAddedModels(g());
    EXPECT_EQ(g().addedModels.dock, -1);
}

TEST_F(AddedModels, ScriptAddedEntriesAreLoaded) {
    hg.dir.Write("Data/SCR/add.txt", "@SetAddModel,番兵,Media\\Model\\Near.mqo,0,0,300,0,0,0,0,,1,1,1,0,5,50\n");
    // Running the script is enough: the command fills the first free entry and loads its model and
    // plate without a separate call.
    zv::RunScript(g(), "Data\\SCR\\add.txt", -1);
    ASSERT_EQ(E(0).inUse, 1);
    EXPECT_NE(E(0).model, -1);
    EXPECT_NE(E(0).plate, -1);
    EXPECT_EQ(zv::AddedModelOnRay(g(), {0, 10, 0}, {0, 10, 400}), 0);

    // Entries filled without loading are loaded once by the pending pass.
    ASSERT_GE(zv::AddModelFromScript(g().addedModels, {"b", "Media\\Model\\Near.mqo", "0", "0", "600", "0", "0", "0", "0", "",
                                                       "1", "1", "1", "0", "0", "0"}),
              0);
    ASSERT_GE(zv::AddModelFromScript(g().addedModels, {"c", "Media\\Model\\Gone.mqo", "0", "0", "900", "0", "0", "0", "0", "",
                                                       "1", "1", "1", "0", "0", "0"}),
              0);
    // AddModelFromScript gets the table of entries and not the game, so it leaves the model at -1
    // for the pending pass.
    EXPECT_EQ(E(1).model, -1);
    zv::LoadPendingAddedModels(g());
    EXPECT_NE(E(1).model, -1);
    EXPECT_EQ(E(2).model, -1);
    EXPECT_EQ(E(2).loadTried, 1) << "a missing file is not tried every frame";
    // The handle is kept to show that a second pass leaves a loaded entry alone.
    const int model = E(1).model;
    zv::LoadPendingAddedModels(g());
    EXPECT_EQ(E(1).model, model);
}

TEST_F(AddedModels, TheRayPicksTheNearerModel) {
    Place(4, "Media\\Model\\Near.mqo", {0, 0, 200});
    Place(2, "Media\\Model\\Near.mqo", {0, 0, 100});
    EXPECT_EQ(zv::AddedModelOnRay(g(), {0, 10, 0}, {0, 10, 500}), 2);
    // From this end the nearer model has the higher index, so an answer by lowest index would pass
    // the line above and fail here.
    EXPECT_EQ(zv::AddedModelOnRay(g(), {0, 10, 500}, {0, 10, 0}), 4);
    EXPECT_EQ(zv::AddedModelOnRay(g(), {0, 10, 0}, {0, 10, 50}), -1) << "too short";
    EXPECT_EQ(zv::AddedModelOnRay(g(), {50, 10, 0}, {50, 10, 500}), -1) << "beside them";

    // The crosshair: the camera's centre line within reach.
    hg.kit().SetCamera({0, 10, 150}, {0, 10, 400});
    // From z 150 the front of entry 4 at z 190 is 40 units off: within a reach of 1000, beyond one
    // of 20. Entry 2 at z 100 is behind the camera.
    EXPECT_EQ(zv::HoveredAddedModel(g(), 1000.0f), 4);
    EXPECT_EQ(zv::HoveredAddedModel(g(), 20.0f), -1);
    // The mouse: the screen's centre looks where the crosshair does; a corner misses.
    hg.kit().SetCameraNearFar(1.0f, 2000.0f);
    EXPECT_EQ(zv::AddedModelUnderPoint(g(), kit::kScreenWidth / 2, kit::kScreenHeight / 2), 4);
    EXPECT_EQ(zv::AddedModelUnderPoint(g(), 5, 5), -1);
    hg.kit().SetCamera({0, 10, 0}, {0, 10, 400});
    // From z 0 both models lie on the centre line, and the nearer one wins as it does for a plain
    // ray.
    EXPECT_EQ(zv::AddedModelUnderPoint(g(), kit::kScreenWidth / 2, kit::kScreenHeight / 2), 2);
}

TEST_F(AddedModels, ActivationOnlyWithinTheDistance) {
    hg.dir.Write("Data/SCR/flag.txt", "@Set_sFlag,0,5\n");
    // The distance counts from the entry's position and not its centre, with the edge included:
    // the eye at (0, 0, 40) is exactly 40 from the position but about 41.2 from the centre at y
    // 10. A negative distance refuses even an eye standing on the entry.
    struct Case {
        float distance;
        kit::Vec3 eye;
        bool runs;
    } cases[] = {
        {0.0f, {0, 10, 0}, false},   // file entries: never
        {40.0f, {0, 10, 30}, true},
        {40.0f, {0, 0, 40}, true},   // at the edge
        {40.0f, {0, 10, 45}, false},
        {-5.0f, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Place(3, "Media\\Model\\Near.mqo", {0, 0, 0}, c.distance);
        std::snprintf(E(3).script, sizeof E(3).script, "Data\\SCR\\flag.txt");
        // A case that runs leaves 5 behind, which would hide a later case that wrongly does
        // nothing or wrongly runs.
        g().campaign.ScriptFlags[3][0] = 0;
        const int result = zv::ActivateAddedModel(g(), 3, c.eye);
        EXPECT_EQ(g().campaign.ScriptFlags[3][0], c.runs ? 5 : 0) << c.distance << " at z " << c.eye.z;
        // 0 is the script's result, -2 means that nothing was run.
        EXPECT_EQ(result, c.runs ? 0 : -2);
    }
    EXPECT_EQ(zv::ActivateAddedModel(g(), 9, {0, 0, 0}), -2) << "not in use";
    // Entries are numbered 0 to 19, so 20 and -1 are refused as numbers, not looked up.
    EXPECT_EQ(zv::ActivateAddedModel(g(), 20, {0, 0, 0}), -2);
    EXPECT_EQ(zv::ActivateAddedModel(g(), -1, {0, 0, 0}), -2);
}

TEST_F(AddedModels, TheScriptRunsWithTheEntryAsOwner) {
    // The command names only flag 0 and value 5; the row it writes to comes from the owner, here
    // the entry's index.
    hg.dir.Write("Data/SCR/flag.txt", "@Set_sFlag,0,5\n");
    Place(0, "Media\\Model\\Near.mqo", {0, 0, 0}, 100.0f);
    Place(6, "Media\\Model\\Near.mqo", {0, 0, 300}, 100.0f);
    std::snprintf(E(6).script, sizeof E(6).script, "Data\\SCR\\flag.txt");

    // Z with the crosshair on entry 6.
    hg.kit().SetCamera({0, 10, 250}, {0, 10, 400});
    const int hovered = zv::HoveredAddedModel(g(), 500.0f);
    ASSERT_EQ(hovered, 6);
    EXPECT_EQ(zv::AddedModelsInput(g(), hovered), 0);
    EXPECT_EQ(g().campaign.ScriptFlags[6][0], 0) << "no key pressed";
    // A key reads 1 in the frame it goes down and 2 while it is held.
    g().keys.key[kit::key::Z] = 2;
    zv::AddedModelsInput(g(), hovered);
    EXPECT_EQ(g().campaign.ScriptFlags[6][0], 0) << "a held key is not a press";
    g().keys.key[kit::key::Z] = 1;
    zv::AddedModelsInput(g(), hovered);
    EXPECT_EQ(g().campaign.ScriptFlags[6][0], 5);
    EXPECT_EQ(g().campaign.ScriptFlags[0][0], 0);
    EXPECT_EQ(g().campaign.ScriptFlags[20][0], 0);
}

TEST_F(AddedModels, TurningToTheEyeUnlessKeepFacing) {
    Place(1, "Media\\Model\\Rod.mqo", {0, 0, 0}, 500.0f);
    const kit::Vec3 eye{100, 5, 0};
    // The rod lies along z: a segment across z 30 meets it until it turns.
    ASSERT_EQ(zv::AddedModelOnRay(g(), {-5, 5, 30}, {5, 5, 30}), 1);

    // The entry has no script, which shows that the turn does not depend on one.
    E(1).keepFacing = 1;
    zv::ActivateAddedModel(g(), 1, eye);
    EXPECT_FLOAT_EQ(E(1).rotation[1], 0.0f);
    EXPECT_EQ(zv::AddedModelOnRay(g(), {-5, 5, 30}, {5, 5, 30}), 1);

    E(1).keepFacing = 0;
    zv::ActivateAddedModel(g(), 1, eye);
    // The front is worked out from the rotation instead of comparing the angle, so an angle that
    // differs by whole turns passes too.
    const kit::Vec3 front = kit::TransformDirection(kit::RotationXYZ({0, E(1).rotation[1], 0}), {0, 0, 1});
    EXPECT_NEAR(front.x, 1.0f, 1e-5) << "its front (+z) looks at the eye";
    EXPECT_NEAR(front.z, 0.0f, 1e-5);
    EXPECT_EQ(zv::AddedModelOnRay(g(), {-5, 5, 30}, {5, 5, 30}), -1) << "the collision follows the turn";
    // After the quarter turn the rod covers x -50 to 50 and only z -1 to 1, so a segment across x
    // 30 now meets it.
    EXPECT_EQ(zv::AddedModelOnRay(g(), {30, 5, -5}, {30, 5, 5}), 1);
}

TEST_F(AddedModels, DrawOrderFarthestFirst) {
    Place(0, "Media\\Model\\Near.mqo", {0, 0, 100});
    Place(1, "Media\\Model\\Near.mqo", {0, 0, 300});
    Place(2, "Media\\Model\\Near.mqo", {0, 0, 200});
    E(3).inUse = 1;  // no model: nothing to draw
    // The distances are 100, 300 and 200, so the order is 1, 2, 0. Drawn this way, a nearer model
    // comes after those behind it.
    EXPECT_EQ(zv::AddedModelDrawOrder(g().addedModels, {0, 0, 0}), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(zv::AddedModelDrawOrder(g().addedModels, {0, 0, 400}), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(zv::AddedModelDrawOrder(g().addedModels, {0, 0, 200}), (std::vector<int>{0, 1, 2})) << "ties by index";
    // Entry 1 still holds its model; being out of use is enough to leave it out.
    E(1).inUse = 0;
    EXPECT_EQ(zv::AddedModelDrawOrder(g().addedModels, {0, 0, 0}), (std::vector<int>{2, 0}));
}

TEST_F(AddedModels, PlateAnchorsAndAnimation) {
    Place(0, "Media\\Model\\Near.mqo", {5, 1, 7});
    E(0).plateHeight = 30.0f;
    const kit::Vec3 above = zv::PlateAnchor(E(0));
    // Plate mode 0 measures from the position alone: 1 + 30. Mode 1 below adds the model's centre:
    // 1 + 10 + 30.
    EXPECT_FLOAT_EQ(above.y, 31.0f);
    EXPECT_FLOAT_EQ(above.x, 5.0f);
    E(0).plateMode = 1;
    EXPECT_FLOAT_EQ(zv::PlateAnchor(E(0)).y, 41.0f) << "position + centre + height";

    E(0).animLength = 10.0f;
    zv::AdvanceAddedModelAnimations(g(), 7.0f);
    zv::AdvanceAddedModelAnimations(g(), 7.0f);
    // Two steps of 7 make 14, and the loop of 10 carries the remaining 4 over instead of starting
    // again at 0.
    EXPECT_FLOAT_EQ(E(0).animTime, 4.0f) << "the idle animation loops";
}

TEST_F(AddedModels, PlatesRebuiltAndNames) {
    Place(0, "Media\\Model\\Near.mqo", {0, 0, 0});
    E(0).name[0] = '\0';
    zv::RebuildAddedModelPlates(g());
    EXPECT_EQ(E(0).plate, -1);
    EXPECT_EQ(E(0).plateMode, -1);
    std::snprintf(E(0).name, sizeof E(0).name, "整備班長");
    zv::BuildAddedModelPlate(g(), 0);
    // The name decides whether a plate is made: the rebuild above had put plateMode at -1, and one
    // is built all the same.
    EXPECT_NE(E(0).plate, -1);
    int w = 0, h = 0;
    ASSERT_TRUE(hg.kit().ImageSize(E(0).plate, w, h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);

    EXPECT_EQ(zv::AddedModelName(g(), 0), "整備班長");
    EXPECT_EQ(zv::RequesterLine(g(), 0), "依頼者：整備班長");
    // Unused slots and numbers outside the table give an empty name, so callers need not check the
    // index first.
    EXPECT_EQ(zv::AddedModelName(g(), 5), "") << "not in use";
    EXPECT_EQ(zv::AddedModelName(g(), 21), "");
    EXPECT_EQ(zv::AddedModelName(g(), -1), "");

    zv::ReleaseAddedModels(g());
    EXPECT_EQ(E(0).model, -1);
    EXPECT_EQ(E(0).plate, -1);
}

TEST_F(AddedModels, ShutdownReleasesThemAndTheDock) {
    Place(0, "Media\\Model\\Near.mqo", {0, 0, 0});
    zv::LoadDock(g());
    ASSERT_NE(g().addedModels.dock, -1);
    zv::Shutdown(g());
    // The handles are read after the shutdown, so it has to set them back to -1 and not only free
    // what they refer to.
    EXPECT_EQ(E(0).model, -1);
    EXPECT_EQ(E(0).plate, -1);
    EXPECT_EQ(g().addedModels.dock, -1);
}

TEST_F(AddedModels, PlatesDrawnFarthestFirstAndOnlyInFront) {
    Place(0, "Media\\Model\\Near.mqo", {0, 0, 100});
    Place(1, "Media\\Model\\Near.mqo", {0, 0, 300});
    Place(2, "Media\\Model\\Near.mqo", {0, 0, -100});  // behind the camera
    Place(3, "Media\\Model\\Near.mqo", {0, 0, 200});
    E(3).name[0] = '\0';
    zv::BuildAddedModelPlate(g(), 3);  // no name, no plate
    for (int i = 0; i < 4; ++i) E(i).plateHeight = 40.0f;
    hg.kit().SetCameraNearFar(1.0f, 2000.0f);
    hg.kit().SetCamera({0, 10, 0}, {0, 10, 100});
    // The cast holds only because the fixture runs on the headless backend. Recording has to be on
    // before the draw, or the log stays empty.
    auto& backend = static_cast<kit::HeadlessBackend&>(hg.kit().GetBackend());
    backend.recordDraws = true;
    backend.quad3DLog.clear();
    zv::DrawAddedModels(g());
    // Four entries leave two quads: entry 2 is behind the camera and entry 3 has no plate.
    ASSERT_EQ(backend.quad3DLog.size(), 2u);
    EXPECT_EQ(backend.quad3DLog[0].image, E(1).plate) << "the farther plate first";
    EXPECT_EQ(backend.quad3DLog[1].image, E(0).plate);
    float top = -1e9f;
    for (const kit::Vec3& c : backend.quad3DLog[1].corners) top = std::max(top, c.y);
    // The model itself ends at y 20, so a corner above 40 can only come from the height of 40
    // added to the plate.
    EXPECT_GT(top, 40.0f) << "raised by the plate height";
}

}  // namespace
