// Settings file: reading quirks, writing, the password store, and hostile files.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/credentials.h"
#include "kit/headless/headless_backend.h"
#include "headless_game.h"
#include "support/temp_dir.h"

namespace {

using zv::Settings;

// Parses over a default-constructed Settings, so a field the text leaves out shows its default or
// whatever ParseSettings derives for it. Tests that must parse over values already in place call
// ParseSettings directly.
Settings Parse(const std::string& text) {
    Settings s;
    zv::ParseSettings(text, s);
    return s;
}

TEST(Settings, ViewLinesFollowTheirRules) {
    struct Case {
        const char* file;
        int fogEnabled;
        float fogStart, viewNear, viewFar, fogEnd;
    };
    // FogEnd is derived, not read: it is the view distance less 100, so "Fog:1 250.5 123" with a
    // distance of 8000 gives 7900 and the 123 is ignored. A NearFar line whose second number is
    // zero, negative, not a number or "nan" gives 5000, while having no NearFar line at all keeps
    // 10000. A near distance of 0 becomes 1. The row with both lines also covers Fog standing
    // before NearFar and a last line with no line end.
    const Case cases[] = {
        {"", 1, 0.0f, 1.0f, 10000.0f, 9900.0f},
        {"NearFar:1.0 2000.0\r\n", 1, 0.0f, 1.0f, 2000.0f, 1900.0f},
        {"NearFar:1.0 0\r\n", 1, 0.0f, 1.0f, 5000.0f, 4900.0f},
        {"NearFar:1.0 -30\r\n", 1, 0.0f, 1.0f, 5000.0f, 4900.0f},
        {"NearFar:1.0 far\r\n", 1, 0.0f, 1.0f, 5000.0f, 4900.0f},
        {"NearFar:1.0 nan\r\n", 1, 0.0f, 1.0f, 5000.0f, 4900.0f},
        {"NearFar:0 3000\r\n", 1, 0.0f, 1.0f, 3000.0f, 2900.0f},
        {"Fog:0 100.0 9900.0\r\n", 0, 100.0f, 1.0f, 10000.0f, 9900.0f},
        {"Fog:1 250.5 123\r\nNearFar:2.0 8000.0", 1, 250.5f, 2.0f, 8000.0f, 7900.0f},
        {"Fog:\r\n", 1, 0.0f, 1.0f, 10000.0f, 9900.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Settings s = Parse(c.file);
        EXPECT_EQ(s.FogEnabled, c.fogEnabled);
        EXPECT_FLOAT_EQ(s.FogStart, c.fogStart);
        EXPECT_FLOAT_EQ(s.ViewNear, c.viewNear);
        EXPECT_FLOAT_EQ(s.ViewFar, c.viewFar);
        EXPECT_FLOAT_EQ(s.FogEnd, c.fogEnd);
    }
}

TEST(Settings, ReadsEveryKeyOfAWrittenFile) {
    // The volumes, NameType and the switches from KillCam to SaveID differ from what a default
    // Settings writes, so a key that went unread would show up as a mismatch.
    const Settings s = Parse(
        "BGMVol:40\r\nSEVol:90\r\nNameType:2\r\nKillCam:0\r\nQoz! ID:captain\r\nZizido:0\r\nAnime:0\r\n"
        "SFX:0\r\nSaveID:1\r\nSavePW:1\r\nGSum:0123456789abcdef0123456789abcdef\r\niPath:Pictures\\Harbor\r\n");
    EXPECT_EQ(s.BgmVolume, 40);
    EXPECT_EQ(s.SeVolume, 90);
    EXPECT_EQ(s.NameType, 2);
    EXPECT_EQ(s.KillCam, 0);
    EXPECT_STREQ(s.OnlineId, "captain");
    EXPECT_EQ(s.Zizido, 0);
    EXPECT_EQ(s.Anime, 0);
    EXPECT_EQ(s.Sfx, 0);
    EXPECT_EQ(s.SaveId, 1);
    EXPECT_EQ(s.SavePw, 1);
    EXPECT_STREQ(s.SaveDigest, "0123456789abcdef0123456789abcdef");
    // Set from the GSum line having a value; the next test has an empty GSum and expects 0.
    EXPECT_EQ(s.SaveDigestPresent, 1);
    EXPECT_STREQ(s.ImageFolder, "Pictures\\Harbor");
    EXPECT_FALSE(s.legacyPasswordRead);
}

// Over-long text is cut, not refused: 40 letters of ID become 32 and 20 of password become 15. An
// empty number keeps the default 70 instead of turning into 0.
TEST(Settings, TextValuesAreCutToTheirCapacityAndEmptyValuesKeepTheDefault) {
    const Settings s = Parse("Qoz! ID:" + std::string(40, 'a') + "\r\nGSum:\r\nBGMVol:\r\npw:" +
                             std::string(20, 'p') + "\r\n");
    EXPECT_EQ(std::strlen(s.OnlineId), 32u);
    EXPECT_EQ(std::strlen(s.OnlinePassword), 15u);
    EXPECT_EQ(s.SaveDigestPresent, 0);
    EXPECT_EQ(s.BgmVolume, 70);
}

// The whole text is compared, so key order, number format and line ends are all pinned. The
// password stays out even with SavePw at 1, and the ID line is missing because SaveId is still 0.
// GSum and iPath are written even when empty.
TEST(Settings, WrittenTextIsTheFixedLayoutWithoutPassword) {
    Settings s;
    s.SavePw = 1;
    std::strcpy(s.OnlinePassword, "secret");
    std::strcpy(s.OnlineId, "captain");
    EXPECT_EQ(zv::FormatSettings(s),
              "Fog:1 100.0 10000.0\r\nNearFar:1.0 10000.0\r\nBGMVol:70\r\nSEVol:75\r\nNameType:0\r\n"
              "KillCam:1\r\nZizido:1\r\nAnime:1\r\nSFX:1\r\nSaveID:0\r\nSavePW:1\r\nGSum:\r\niPath:\r\n");
    s.SaveId = 1;
    EXPECT_NE(zv::FormatSettings(s).find("Qoz! ID:captain\r\n"), std::string::npos);
}

TEST(Settings, TheOnlineHostsFollowTheOtherKeysOnlyWhenSet) {
    // The space after echo.example must be trimmed, or the host comparison below fails. The admin
    // bytes are not plain ASCII and have to come through unchanged.
    const Settings read = Parse("BGMVol:50\r\nserver:game.example\r\nserverPort:8080\r\nipEcho:echo.example \r\n"
                                "ipEchoPort:0\r\nadmin:\x8a\xc7\x97\x9d\x90\x6c\r\n");
    EXPECT_STREQ(read.ServerHost, "game.example");
    EXPECT_EQ(read.ServerPort, 8080);
    EXPECT_STREQ(read.IpEchoHost, "echo.example");
    EXPECT_EQ(read.IpEchoPort, 80);  // no usable port: the web's own
    EXPECT_STREQ(read.AdminName, "\x8a\xc7\x97\x9d\x90\x6c");
    EXPECT_EQ(read.BgmVolume, 50);
    const std::string text = zv::FormatSettings(read);
    // One unbroken match pins the order after iPath. The admin line directly follows ipEcho, so an
    // echo port of 80 is left out of the file, while the 8080 of the server is written.
    EXPECT_NE(text.find("iPath:\r\nserver:game.example\r\nserverPort:8080\r\nipEcho:echo.example\r\nadmin:"),
              std::string::npos) << text;
    const Settings again = Parse(text);
    EXPECT_STREQ(again.ServerHost, read.ServerHost);
    EXPECT_EQ(again.ServerPort, 8080);
    EXPECT_STREQ(again.AdminName, read.AdminName);
    // None set: none written, so a file without them stays as it was.
    EXPECT_EQ(zv::FormatSettings(Settings{}).find("server"), std::string::npos);
    EXPECT_STREQ(Settings{}.ServerHost, "");
    EXPECT_STREQ(Parse("admin:" + std::string(40, 'a') + "\r\n").AdminName, std::string(16, 'a').c_str());
}

// The writer puts "Fog:1 100.0" in the file whatever was read, so a hand-edited 0 lasts only until
// the settings are next saved.
TEST(Settings, FogTurnedOffByHandComesBackOnAfterTheNextWrite) {
    Settings s = Parse("Fog:0 0.0 9900.0\r\n");
    ASSERT_EQ(s.FogEnabled, 0);
    // The text is built before parsing starts, so using s on both sides is fine. Parsing over the
    // same s, where FogEnabled is 0, proves that the written line turns the fog on and not a fresh
    // default.
    zv::ParseSettings(zv::FormatSettings(s), s);
    EXPECT_EQ(s.FogEnabled, 1);
    EXPECT_FLOAT_EQ(s.FogStart, 100.0f);
}

// With SaveId at 0 the ID line is not written, so reading the text back leaves the default empty
// ID.
TEST(Settings, IdIsForgottenWhenNotSaved) {
    Settings s;
    std::strcpy(s.OnlineId, "captain");
    s.SaveId = 0;
    const Settings again = Parse(zv::FormatSettings(s));
    EXPECT_STREQ(again.OnlineId, "");
}

// Covers the move in three steps: the pw line is read from the file, the write hands the password
// to the store under the ID and drops the line, and a later read gets it back from the store.
TEST(Settings, LegacyPasswordMovesIntoTheStore) {
    zvtest::TempDir dir;
    dir.Write("Data/Data.txt", "Qoz! ID:captain\r\npw:hunter2\r\nSaveID:1\r\nSavePW:1\r\n");
    kit::MemoryCredentialStore store;
    Settings s;
    zv::ReadSettings(s, &store);
    EXPECT_STREQ(s.OnlinePassword, "hunter2");
    EXPECT_TRUE(s.legacyPasswordRead);

    ASSERT_EQ(zv::WriteSettings(s, &store), zv::WriteResult::Ok);
    EXPECT_EQ(dir.Read("Data/Data.txt").find("pw:"), std::string::npos);
    EXPECT_EQ(dir.Read("Data/Data.txt").find("hunter2"), std::string::npos);
    EXPECT_EQ(store.storedId, "captain");
    EXPECT_EQ(store.storedPassword, "hunter2");

    // A fresh Settings, and a file that no longer holds the password, leave the store as the only
    // place it can come from.
    Settings next;
    zv::ReadSettings(next, &store);
    EXPECT_STREQ(next.OnlinePassword, "hunter2");
}

// When the store does not answer, the write reports PasswordNotStored and must not fall back to
// putting the password in the file.
TEST(Settings, PasswordIsNotRememberedWhenNoStoreAnswers) {
    zvtest::TempDir dir;
    dir.Write("Data/Data.txt", "");
    kit::MemoryCredentialStore store;
    store.available = false;
    Settings s;
    s.SavePw = 1;
    std::strcpy(s.OnlinePassword, "hunter2");
    EXPECT_EQ(zv::WriteSettings(s, &store), zv::WriteResult::PasswordNotStored);
    EXPECT_EQ(dir.Read("Data/Data.txt").find("hunter2"), std::string::npos);
}

TEST(Settings, TurningPasswordSavingOffForgetsTheStoredOne) {
    zvtest::TempDir dir;
    dir.Write("Data/Data.txt", "");
    kit::MemoryCredentialStore store;
    // Puts an entry in the store directly, under the same ID the settings carry, so that the write
    // has something to remove.
    store.Store("captain", "hunter2");
    Settings s;
    std::strcpy(s.OnlineId, "captain");
    s.SavePw = 0;
    ASSERT_EQ(zv::WriteSettings(s, &store), zv::WriteResult::Ok);
    EXPECT_FALSE(store.hasEntry);
}

// A failed write does not leave the caller's values alone: the Settings passed in goes back to its
// defaults, the digest and SaveId included. A caller that still needs the old values has to copy
// them first.
TEST(Settings, UnwritableFileResetsTheSettingsInMemory) {
    zvtest::TempDir dir;  // no Data folder: the file cannot be written
    Settings s;
    s.ViewFar = 3000.0f;
    s.BgmVolume = 10;
    s.KillCam = 0;
    s.SaveId = 1;
    std::strcpy(s.SaveDigest, "abc");
    EXPECT_EQ(zv::WriteSettings(s, nullptr), zv::WriteResult::FileFailed);
    EXPECT_FLOAT_EQ(s.ViewFar, 10000.0f);
    EXPECT_EQ(s.BgmVolume, 70);
    EXPECT_EQ(s.KillCam, 1);
    EXPECT_EQ(s.SaveId, 0);
    EXPECT_STREQ(s.SaveDigest, "");
}

TEST(Settings, WriteThenReadGivesTheSameSettings) {
    zvtest::TempDir dir;
    // Exists only to create the Data folder; without the folder the write ends in FileFailed, as
    // in the test above.
    dir.Write("Data/keep", "");
    Settings s;
    s.ViewFar = 6500.0f;
    s.BgmVolume = 12;
    s.SeVolume = 34;
    s.NameType = 1;
    s.Sfx = 0;
    // Needed for the ID check below, because the ID is written only while SaveId is set.
    s.SaveId = 1;
    std::strcpy(s.OnlineId, "提督");
    std::strcpy(s.SaveDigest, "ffffffffffffffffffffffffffffffff");
    std::strcpy(s.ImageFolder, "画像\\港");
    ASSERT_EQ(zv::WriteSettings(s, nullptr), zv::WriteResult::Ok);
    Settings back;
    zv::ReadSettings(back, nullptr);
    EXPECT_FLOAT_EQ(back.ViewFar, 6500.0f);
    // FogEnd was not set above; reading derives it from the view distance, 6500 - 100 = 6400.
    EXPECT_FLOAT_EQ(back.FogEnd, 6400.0f);
    EXPECT_EQ(back.BgmVolume, 12);
    EXPECT_EQ(back.SeVolume, 34);
    EXPECT_EQ(back.NameType, 1);
    EXPECT_EQ(back.Sfx, 0);
    EXPECT_STREQ(back.OnlineId, "提督");
    EXPECT_STREQ(back.SaveDigest, "ffffffffffffffffffffffffffffffff");
    EXPECT_STREQ(back.ImageFolder, "画像\\港");
}

TEST(Settings, HostileFilesLoadDefaultsWithoutCrashing) {
    std::string binary;
    // 131 is odd, so each run of 256 steps yields every byte value once, zero and line ends
    // included; the 4096 bytes hold 16 such runs. The values start 0, 131, 6 (262 & 255).
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 255);
    // The string with zero bytes is built with its length, 26, because the plain constructor would
    // stop at the first zero. The others try a 10 MiB line without a key, a huge number, stray
    // colons, a single non-ASCII byte and a key without a colon.
    const std::string cases[] = {
        binary,
        std::string(10 << 20, 'x'),
        "BGMVol:" + std::string(100000, '9') + "\r\nSEVol:5\r\n",
        std::string("NameType:99\r\nKillCam:\0\0\0\r\n", 26),
        "NearFar:" + std::string(300, '1') + "\r\n",
        "\r\n\r\n::::\r\nFog:::: : :\r\nNearFar: \r\n",
        "Qoz! ID:\x82\r\n",
        "iPath" + std::string(1000, '\\') + "\n",
    };
    for (const std::string& file : cases) {
        const Settings s = Parse(file);
        EXPECT_GT(s.ViewFar, 0.0f);
        // The exact values do not matter here, only the rules that hold for any input: fog ends
        // 100 before the view distance, NameType stays in 0..2 and each text leaves room for its
        // terminator.
        EXPECT_FLOAT_EQ(s.FogEnd, s.ViewFar - 100.0f);
        EXPECT_GE(s.NameType, 0);
        EXPECT_LE(s.NameType, 2);
        EXPECT_LT(std::strlen(s.OnlineId), sizeof s.OnlineId);
        EXPECT_LT(std::strlen(s.ImageFolder), sizeof s.ImageFolder);
    }
    // The line of 100000 digits must not swallow the one after it.
    EXPECT_EQ(Parse(cases[2]).SeVolume, 5);
}

// Volumes are percentages: an edited file's value is held to 0..100 (the sound code scales by 2.55).
TEST(Settings, VolumesAreHeldToAPercentage) {
    struct Case {
        const char* value;
        int volume;
    };
    // The two longest values are the limits of a 32-bit int: they must end at 100 and 0 without
    // wrapping round. 101 and -1 test the first step outside each end.
    for (const Case c : {Case{"0", 0}, Case{"55", 55}, Case{"100", 100}, Case{"101", 100}, Case{"99999999", 100},
                         Case{"2147483647", 100}, Case{"-1", 0}, Case{"-2147483648", 0}}) {
        SCOPED_TRACE(c.value);
        const Settings s = Parse(std::string("BGMVol:") + c.value + "\r\nSEVol:" + c.value + "\r\n");
        EXPECT_EQ(s.BgmVolume, c.volume);
        EXPECT_EQ(s.SeVolume, c.volume);
    }
}

}  // namespace

namespace {

TEST(Settings, PlayerIsToldOnceWhenThePasswordCannotBeKept) {
    // Each notice is an OK dialog answered by Enter; only one may open.
    std::string script;
    // Enter goes down on one frame and up on the next, from frames 40 and 41 on, every 10 frames.
    // The release makes each press a new one, so a second dialog would be answered too and show up
    // as extra frames instead of a hang.
    for (int f = 40; f < 400; f += 10) script += std::to_string(f) + " key RETURN down\n" + std::to_string(f + 1) + " key RETURN up\n";
    zvtest::HeadlessGame h(script);
    // The Data folder lets the file itself be written, which leaves the unavailable store as the
    // only failure.
    h.dir.Write("Data/keep", "");
    h.store.available = false;
    h.g().settings.SavePw = 1;
    std::strcpy(h.g().settings.OnlinePassword, "hunter2");
    zv::SaveSettings(h.g());
    const auto afterFirst = h.kit().FrameCount();
    // An open dialog runs frames until the Enter at frame 40, so a count above 35 shows that it
    // appeared. The second save must not add a single frame.
    EXPECT_GT(afterFirst, 35u);
    zv::SaveSettings(h.g());
    EXPECT_EQ(h.kit().FrameCount(), afterFirst);
}

}  // namespace

namespace {

TEST(Settings, ViewSettingsReachTheRenderer) {
    zvtest::HeadlessGame h;
    // The last number of the Fog line is ignored; the fog end checked below is 3000 - 100 = 2900.
    // Start and end reach the renderer even though the fog is off.
    h.g().settings = Parse("Fog:0 50.0 0\r\nNearFar:2.0 3000.0\r\n");
    zv::ApplyViewSettings(h.g());
    // The cast is unchecked and relies on HeadlessGame running on the headless backend.
    const auto& backend = static_cast<kit::HeadlessBackend&>(h.kit().GetBackend());
    EXPECT_FALSE(backend.lastState3D.lighting);
    EXPECT_FALSE(backend.lastState3D.defaultLight);
    EXPECT_FALSE(backend.lastState3D.fog);
    EXPECT_FLOAT_EQ(backend.lastState3D.fogStart, 50.0f);
    EXPECT_FLOAT_EQ(backend.lastState3D.fogEnd, 2900.0f);
    EXPECT_TRUE(backend.lastState3D.depthTest);
    EXPECT_TRUE(backend.lastState3D.depthWrite);
    EXPECT_TRUE(backend.lastState3D.backCulling);
    EXPECT_FLOAT_EQ(backend.lastView.nearPlane, 2.0f);
    EXPECT_FLOAT_EQ(backend.lastView.farPlane, 3000.0f);
}

}  // namespace

namespace {

// A triangle (0,0,0) (10,0,0) (0,10,0): its reach along x shows the scale it is given.
const char* kTriangleMqo =
    "Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\nMaterial 1 {\r\n\t\"m\" col(1 1 1 1)\r\n}\r\n"
    "Object \"o\" {\r\n\tvisible 15\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t10 0 0\r\n\t\t0 10 0\r\n\t}\r\n"
    "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";

// Shoots a segment along z through the triangle's plane, z = 0, at the given x and just above its
// base edge. Collision is set up again on each call so that the answer follows the scale the model
// has by then.
bool Reaches(kit::Kit& kit, int model, float x) {
    kit.SetupCollision(model, 1, 1, 1);
    return kit.CollideSegment(model, {x, 0.5f, -5.0f}, {x, 0.5f, 5.0f}).hit;
}

TEST(Settings, TheSkyIsScaledToTheViewDistance) {
    struct Case {
        // With a distance of 10000 the scale is 19 and the base reaches x = 190; 3000 gives 57 and
        // 20000 gives 380. The slanted edge takes a little off at y = 0.5, hence the gap between
        // inside and outside.
        float viewFar;
        float inside, outside;  // x the scaled sky reaches, and x beyond it (10 x 0.0019 x view distance)
    } cases[] = {{10000.0f, 185.0f, 195.0f}, {3000.0f, 55.0f, 60.0f}, {20000.0f, 375.0f, 385.0f}};
    for (const Case& c : cases) {
        zvtest::HeadlessGame h;
        h.dir.Write("Media/Model/sky1.mqo", kTriangleMqo);
        zv::Game& g = h.g();
        g.mission.setup.skyModel = h.kit().LoadModel("Media\\Model\\sky1.mqo");
        ASSERT_NE(g.mission.setup.skyModel, kit::kInvalid);
        // This is already the right x scale for 10000, so only the 3000 and 20000 rows show that
        // ApplyViewSettings changes it.
        h.kit().SetModelScale(g.mission.setup.skyModel, {19.0f, 10.0f, 19.0f});  // as the clock's choice leaves it
        g.settings.ViewFar = c.viewFar;
        zv::ApplyViewSettings(g);
        EXPECT_TRUE(Reaches(h.kit(), g.mission.setup.skyModel, c.inside)) << c.viewFar;
        EXPECT_FALSE(Reaches(h.kit(), g.mission.setup.skyModel, c.outside)) << c.viewFar;
    }
    zvtest::HeadlessGame none;
    none.g().mission.setup.skyModel = kit::kInvalid;
    zv::ApplyViewSettings(none.g());  // no sky loaded: nothing to scale
}

TEST(Settings, TheViewKeepsTheFogOfTheLoadedSea) {
    struct Case {
        // Mode 0 takes the fog of the settings, 50 to 3000 - 100 = 2900. Mode 1 takes the sea's
        // two distances as they are. Mode 2 takes the sea's start as a distance but its end as a
        // share of the view distance: 0.5 x 3000 = 1500.
        int fogMode;
        float fogStart, fogEnd;      // the sea's values
        float kitStart, kitEnd;      // the range the renderer gets with a view distance of 3000
    } cases[] = {
        {0, 0.0f, 0.0f, 50.0f, 2900.0f},
        {1, 100.0f, 1500.0f, 100.0f, 1500.0f},
        {2, 20.0f, 0.5f, 20.0f, 1500.0f},
    };
    for (const Case& c : cases) {
        zvtest::HeadlessGame h;
        zv::Game& g = h.g();
        g.settings = Parse("Fog:1 50.0 0\r\nNearFar:1.0 3000.0\r\n");
        g.mission.setup.fogMode = c.fogMode;
        g.mission.setup.fogStart = c.fogStart;
        g.mission.setup.fogEnd = c.fogEnd;
        zv::ApplyViewSettings(g);
        const auto& backend = static_cast<kit::HeadlessBackend&>(h.kit().GetBackend());
        EXPECT_TRUE(backend.lastState3D.fog) << c.fogMode;
        EXPECT_FLOAT_EQ(backend.lastState3D.fogStart, c.kitStart) << c.fogMode;
        EXPECT_FLOAT_EQ(backend.lastState3D.fogEnd, c.kitEnd) << c.fogMode;
        EXPECT_FLOAT_EQ(backend.lastView.farPlane, 3000.0f) << c.fogMode;
    }
}

}  // namespace
