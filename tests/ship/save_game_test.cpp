// The save game: a full round trip, its byte layout, the digest check that moves a tampered save
// aside, a write stopped at each of its steps, the mod save, and damaged files refused unchanged.
#include "ship/save_game.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "ship_fixture.h"
#include "util/digest.h"

namespace {

using zvtest::ShipGame;

// Reads four bytes, lowest first, from offset `at`; the caller must keep at + 4 within the string.
// Each byte goes through unsigned char, since a plain char of 0x80 or more could be negative and
// its sign bits would spoil the higher bytes. 40 E2 01 00 gives 64 + 57856 + 65536 = 123456.
std::int32_t IntAt(const std::string& b, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Every value the save carries set to something other than its default.
void FillProgress(zv::Game& g) {
    g.run.Funds = 123456;
    g.run.SeaLevel = 42;
    g.battle.Report.sortiedA = 3;
    g.battle.Report.lostA = 1;
    g.battle.Report.metB = 7;
    g.battle.Report.sunkB = 5;
    g.battle.ResultLocked = 1;
    g.battle.Result = 2;
    g.battle.ResultBannerTimer = 77;
    // Set only to show that it is not carried over: ExpectProgress wants -1 after the load.
    g.battle.ResultImage = 9;
    zv::CampaignState& c = g.campaign;
    c.reward = 5000;
    c.sortieCost = 250;
    c.PendingLevel = 43;
    std::strcpy(c.ShipPath, "Data\\ShipData5.dat");
    std::strcpy(c.campNameA, "第一艦隊");
    std::strcpy(c.campNameB, "敵艦隊");
    std::strcpy(c.clearDeletePath, "Data\\SCR\\消去.txt");
    std::strcpy(c.seaText, "abc");
    c.seaValue = -3;
    c.ClearCount = 4;
    c.endValue = 1;
    for (int m = 0; m < zv::ScriptFlagModels; ++m)
        for (int f = 0; f < zv::ScriptFlagCount; ++f) c.ScriptFlags[m][f] = static_cast<signed char>(m * 11 + f - 100);
    c.UseBless = 1;
    // Values that six decimals hold exactly, because the save writes them as text such as
    // 1.500000.
    const float bless[5] = {1.5f, -2.25f, 0.0f, 10.0f, 0.125f};
    std::memcpy(c.Bless, bless, sizeof bless);
    c.CurrentSlot = 12;
    for (int k = 0; k < zv::SaveSlotCount; ++k) c.SlotCredit[k] = k * 100 - 5;
    for (int k = 0; k < zv::WarehouseSize; ++k) {
        g.items.warehouse[k].itemIndex = k % 4;
        // Counts start at 1, since a stack with count 0 loses its item index when it is read back.
        g.items.warehouse[k].count = k + 1;
        std::snprintf(g.items.warehouse[k].name, 64, "品物%d", k);
    }
    for (int k = 0; k < zv::CarriedSize; ++k) {
        g.items.carried[k].itemIndex = k;
        g.items.carried[k].count = 2;
        std::snprintf(g.items.carried[k].name, 64, "携行%d", k);
    }
    zv::BlockTable& t = g.tables.blocks;
    t.Find(zvtest::kGun)->Unlocked = 1;
    zv::BlockDef* granted = t.Find(zvtest::kGlass);  // a "BlockE" row granted by a mission
    granted->Encoded = 1;
    granted->UnlockLevel = 0;
    granted->GrantState = 2;
    granted->Unlocked = 1;
}

// A table as freshly read at start-up, with the same encoded row not yet granted.
void FreshTable(zv::Game& g) {
    // GrantState and Unlocked are left alone, so when ExpectProgress finds the row granted, the
    // save did it.
    zv::BlockDef* row = g.tables.blocks.Find(zvtest::kGlass);
    row->Encoded = 1;
    row->UnlockLevel = 0;
}

void ExpectProgress(const zv::Game& g) {
    EXPECT_EQ(g.run.Funds, 123456);
    EXPECT_EQ(g.run.SeaLevel, 42);
    EXPECT_EQ(g.battle.Report.sortiedA, 3);
    EXPECT_EQ(g.battle.Report.lostA, 1);
    EXPECT_EQ(g.battle.Report.metB, 7);
    EXPECT_EQ(g.battle.Report.sunkB, 5);
    EXPECT_EQ(g.battle.ResultLocked, 1);
    EXPECT_EQ(g.battle.Result, 2);
    EXPECT_EQ(g.battle.ResultBannerTimer, 77);
    EXPECT_EQ(g.battle.ResultImage, -1);  // a handle of another run means nothing
    const zv::CampaignState& c = g.campaign;
    EXPECT_EQ(c.reward, 5000);
    EXPECT_EQ(c.sortieCost, 250);
    EXPECT_EQ(c.PendingLevel, 43);
    EXPECT_STREQ(c.ShipPath, "Data\\ShipData5.dat");
    EXPECT_STREQ(c.campNameA, "第一艦隊");
    EXPECT_STREQ(c.campNameB, "敵艦隊");
    EXPECT_STREQ(c.clearDeletePath, "Data\\SCR\\消去.txt");
    EXPECT_STREQ(c.seaText, "abc");
    EXPECT_EQ(c.seaValue, -3);
    EXPECT_EQ(c.ClearCount, 4);
    EXPECT_EQ(c.endValue, 1);
    // FillProgress sets the whole flag array, but only the part that the save carries is compared.
    // ASSERT leaves the function at the first wrong flag instead of reporting each one.
    for (int m = 0; m < zv::SavedFlagModels; ++m)
        for (int f = 0; f < zv::SavedFlagCount; ++f)
            ASSERT_EQ(c.ScriptFlags[m][f], static_cast<signed char>(m * 11 + f - 100)) << m << ',' << f;
    EXPECT_EQ(c.UseBless, 1);
    EXPECT_FLOAT_EQ(c.Bless[0], 1.5f);
    EXPECT_FLOAT_EQ(c.Bless[1], -2.25f);
    EXPECT_FLOAT_EQ(c.Bless[4], 0.125f);
    EXPECT_EQ(c.CurrentSlot, 12);
    for (int k = 0; k < zv::SaveSlotCount; ++k) EXPECT_EQ(c.SlotCredit[k], k * 100 - 5);
    for (int k = 0; k < zv::WarehouseSize; ++k) {
        EXPECT_EQ(g.items.warehouse[k].itemIndex, k % 4);
        EXPECT_EQ(g.items.warehouse[k].count, k + 1);
        EXPECT_EQ(std::string(g.items.warehouse[k].name), "品物" + std::to_string(k));
    }
    for (int k = 0; k < zv::CarriedSize; ++k) {
        EXPECT_EQ(g.items.carried[k].itemIndex, k);
        EXPECT_EQ(std::string(g.items.carried[k].name), "携行" + std::to_string(k));
    }
    EXPECT_EQ(g.tables.blocks.Find(zvtest::kGun)->Unlocked, 1);
    EXPECT_EQ(g.tables.blocks.Find(zvtest::kHull)->Unlocked, 0);
    EXPECT_EQ(g.tables.blocks.Find(zvtest::kGlass)->GrantState, 2);
}

// u8 literals are char8_t in C++20 and do not convert to std::string; the cast keeps their bytes
// as they are.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

void MakeDataFolder(ShipGame& sg) { sg.hg.dir.Write("Data/keep", ""); }

// A later run of the game: a fresh game whose folder holds what the earlier run left on disk.
// (Each game works in a folder of its own; the earlier one must outlive it.)
class NextRun : public ShipGame {
public:
    // The base class first sets up a game with its own folder, and the earlier files are copied in
    // afterwards. Construction therefore cannot pick up the copied settings: tests call
    // ReadSettings next, because the save's digest is kept in Data/Data.txt.
    explicit NextRun(const zvtest::TempDir& earlier, const std::string& script = "") : ShipGame(script) {
        for (const char* folder : {"Data", "Mod"}) {
            const auto from = earlier.Path() / folder;
            // The Mod folder is made by only one test, and copying a folder that does not exist
            // would throw.
            if (std::filesystem::exists(from))
                std::filesystem::copy(from, hg.dir.Path() / folder, std::filesystem::copy_options::recursive);
        }
    }
};

TEST(SaveGame, FullSaveRoundTrips) {
    ShipGame writer;
    MakeDataFolder(writer);
    FillProgress(writer.g());
    ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
    // The save is written under this name first and renamed once complete, so a good write leaves
    // nothing of it behind.
    EXPECT_FALSE(writer.hg.dir.Exists("Data/SaveGame.dat.new"));

    NextRun reader(writer.hg.dir);
    FreshTable(reader.g());
    // Must come before ReadSave, which compares the file with the digest held in the settings. The
    // next line makes sure that a digest is there, because without one the load would pass
    // unchecked.
    zv::ReadSettings(reader.g().settings, nullptr);
    ASSERT_EQ(reader.g().settings.SaveDigestPresent, 1);
    const zv::SaveReadResult r = zv::ReadSave(reader.g(), zv::SaveGamePath, false);
    EXPECT_EQ(r.code, zv::SaveOk);
    // 1 means checked and matching, 0 that there was no digest to check, -1 that it did not match.
    EXPECT_EQ(r.digest, 1);
    ExpectProgress(reader.g());
    // Written again, the same values give the same bytes.
    const std::string first = writer.hg.dir.Read("Data/SaveGame.dat");
    // The bytes agree although ResultImage was 9 in the writer and is -1 in the reader, so the
    // handle has no effect on the file.
    EXPECT_EQ(zv::FormatSave(zv::CaptureSave(reader.g()), false, zv::VersionNumber), first);
}

TEST(SaveGame, FileLaysOutTheRecordFieldByField) {
    ShipGame sg;
    FillProgress(sg.g());
    sg.g().campaign.PendingLevel = 12000;
    const std::string b = zv::FormatSave(zv::CaptureSave(sg.g()), false, zv::VersionNumber);
    const std::string head = "zvSave,cVer:" + std::to_string(zv::VersionNumber) + "\r\n";
    ASSERT_EQ(b.compare(0, head.size(), head), 0);
    // The binary record starts right after the header line and is 1700 bytes long; the rest is
    // text. The offsets below count from its start. Its text fields have fixed places and end in
    // NUL: the path at 1392 has 260 bytes, so the next number sits at 1652.
    const std::size_t r = head.size();
    EXPECT_EQ(IntAt(b, r + 0), 123456);
    EXPECT_EQ(IntAt(b, r + 4), 5000);
    EXPECT_EQ(IntAt(b, r + 8), 250);
    EXPECT_EQ(IntAt(b, r + 12), 42);
    EXPECT_EQ(IntAt(b, r + 16), 9999);  // capped when written
    EXPECT_EQ(IntAt(b, r + 32), 5);
    EXPECT_STREQ(b.c_str() + r + 1064, "Data\\ShipData5.dat");
    EXPECT_STREQ(b.c_str() + r + 1328, "第一艦隊");
    EXPECT_STREQ(b.c_str() + r + 1392, "Data\\SCR\\消去.txt");
    EXPECT_EQ(IntAt(b, r + 1652), -3);
    EXPECT_EQ(IntAt(b, r + 1676), 4);
    EXPECT_EQ(IntAt(b, r + 1680), 1);
    EXPECT_EQ(IntAt(b, r + 1684), 2);
    EXPECT_EQ(IntAt(b, r + 1688), 77);
    EXPECT_EQ(IntAt(b, r + 1696), -1);
    const std::string after = b.substr(r + 1700);
    // rfind with start 0 returns 0 only if the text begins with this. Each block line is the row's
    // name and its unlocked flag.
    EXPECT_EQ(after.rfind("\r\nData\\ShipData5.dat\r\nbNum:11\r\nHull,0\r\nGun,1\r\n", 0), 0u);
    // Only the granted encoded row carries the marker: its name in Base64.
    EXPECT_NE(after.find("\r\nGlass,1," + util::Base64Encode("Glass") + "\r\n"), std::string::npos);
    EXPECT_NE(after.find("\r\ncIndex:12\r\n-5\r\n95\r\n"), std::string::npos);
    // One line of ten flags for each of the twenty models, with a comma after each flag. Model 0
    // holds 0 x 11 + f - 100, which runs from -100 to -91.
    EXPECT_NE(after.find("\r\nAddModelNum:20\r\n-100,-99,-98,-97,-96,-95,-94,-93,-92,-91,\r\n"), std::string::npos);
    EXPECT_NE(after.find("\r\nUseBless:1\r\n1.500000\r\n-2.250000\r\n"), std::string::npos);
    EXPECT_NE(after.find("\r\nItemBank:30\r\n0,1,品物0\r\n"), std::string::npos);
    const std::string last = "\r\n4,2,携行4\r\n";
    EXPECT_EQ(after.substr(after.size() - last.size()), last);
}

TEST(SaveGame, PendingGrantIsNotSavedAndOnlyTheMarkerGrants) {
    ShipGame sg;
    zv::BlockDef* row = sg.g().tables.blocks.Find(zvtest::kGlass);
    row->Encoded = 1;
    row->UnlockLevel = 0;
    row->GrantState = 1;  // pending: the harbor has not yet run its unlock pass
    std::string b = zv::FormatSave(zv::CaptureSave(sg.g()), true, zv::VersionNumber);
    // A pending grant is written as not granted: the place for the marker stays empty, so loading
    // this file would not grant the row.
    EXPECT_NE(b.find("\r\nGlass,0,\r\n"), std::string::npos);
    // A marker that is not the row's own name grants nothing.
    const std::string wrong = "Glass,0," + util::Base64Encode("Hull");
    // Replaces the 8 characters of "Glass,0," and leaves the line end in place.
    b.replace(b.find("Glass,0,\r\n"), 8, wrong);
    // Block lines are matched against the rows already in the state, so it is captured from the
    // game. GrantState is then set back to 0, as the pending 1 would hide whether the parse
    // granted anything.
    zv::SaveState s = zv::CaptureSave(sg.g());
    s.blocks[zvtest::kGlass].GrantState = 0;
    ASSERT_EQ(zv::ParseSave(b, true, s), zv::SaveOk);
    EXPECT_EQ(s.blocks[zvtest::kGlass].GrantState, 0);
}

TEST(SaveGame, ToleratedOddities) {
    ShipGame sg;
    FillProgress(sg.g());
    // This stack's item index is 3 before saving and must read back as -1, while its name is kept.
    sg.g().items.warehouse[3].count = 0;
    const std::string good = zv::FormatSave(zv::CaptureSave(sg.g()), true, zv::VersionNumber);
    struct Case {
        const char* what;
        std::string from, to;
    };
    // Slots 27 and 30 are outside the range that the load accepts and turn into -1, not into an
    // error. The two added block rows match no name in the table, and six carried lines are one
    // more than there are places; both are tolerated because the counts in the file still agree
    // with its lines.
    const Case cases[] = {
        {"cIndex 27", "cIndex:12", "cIndex:27"},
        {"cIndex 30", "cIndex:12", "cIndex:30"},
        {"block of a longer table", "bNum:11\r\n", "bNum:13\r\nNoSuch,1\r\nOther,0,QQ==\r\n"},
        {"more carried lines than used", "Items:5\r\n", "Items:6\r\n9,9,extra\r\n"},
    };
    for (const Case& c : cases) {
        std::string b = good;
        const std::size_t at = b.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        b.replace(at, c.from.size(), c.to);
        zv::SaveState s;
        s.blocks = zv::CaptureSave(sg.g()).blocks;
        EXPECT_EQ(zv::ParseSave(b, true, s), zv::SaveOk) << c.what;
        if (std::string(c.what).rfind("cIndex", 0) == 0) EXPECT_EQ(s.campaign.CurrentSlot, -1) << c.what;
        else EXPECT_EQ(s.campaign.CurrentSlot, 12) << c.what;
        EXPECT_EQ(s.bank[3].itemIndex, -1) << c.what;  // a count of 0 is an empty stack
        EXPECT_STREQ(s.bank[3].name, "品物3") << c.what;
        EXPECT_EQ(s.carried[4].count, 2) << c.what;
        EXPECT_EQ(s.blocks[zvtest::kGun].Unlocked, 1) << c.what;
    }
}

TEST(SaveGame, TamperedSaveIsMovedAsideAndTheGameStartsAnew) {
    // Offset 3 lies in the header line, 40 and 1300 in the binary record and 3000 in the text
    // after it, so one changed byte is tried in each part of the file.
    for (const std::size_t at : {std::size_t{3}, std::size_t{40}, std::size_t{1300}, std::size_t{3000}}) {
        ShipGame writer;
        MakeDataFolder(writer);
        FillProgress(writer.g());
        ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
        writer.hg.dir.Write("Data/SaveGame.dat.damaged", "an older damaged save");
        std::string bytes = writer.hg.dir.Read("Data/SaveGame.dat");
        // Flipping one bit changes the byte whatever it held, so the digest can no longer match.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        writer.hg.dir.Write("Data/SaveGame.dat", bytes);

        NextRun reader(writer.hg.dir);
        zv::ReadSettings(reader.g().settings, nullptr);
        const zv::SaveReadResult r = zv::ReadSave(reader.g(), zv::SaveGamePath, false);
        // Even the broken header of offset 3 gives SaveDamaged, not SaveBadHeader: the digest is
        // compared before the contents are parsed.
        EXPECT_EQ(r.code, zv::SaveDamaged) << at;
        EXPECT_EQ(r.digest, -1);
        EXPECT_EQ(reader.g().run.Funds, 0) << at;  // nothing loaded: a first run
        EXPECT_EQ(reader.g().campaign.CurrentSlot, -1);
        EXPECT_FALSE(reader.hg.dir.Exists("Data/SaveGame.dat"));
        EXPECT_EQ(reader.hg.dir.Read("Data/SaveGame.dat.damaged"), bytes) << at;  // kept, replacing the older one

        // The next save of the new game is good again.
        reader.g().run.Funds = 10;
        ASSERT_EQ(zv::WriteSave(reader.g(), zv::SaveGamePath, false), zv::SaveOk);
        NextRun again(reader.hg.dir);
        zv::ReadSettings(again.g().settings, nullptr);
        EXPECT_EQ(zv::ReadSave(again.g(), zv::SaveGamePath, false).code, zv::SaveOk);
        EXPECT_EQ(again.g().run.Funds, 10);
    }
}

TEST(SaveGame, StartUpLoadTellsThePlayerOfATamperedSave) {
    ShipGame writer;
    MakeDataFolder(writer);
    writer.g().run.Funds = 900;
    ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
    std::string bytes = writer.hg.dir.Read("Data/SaveGame.dat");
    // The first byte after the header line is the low byte of the money. 900 is 0x384; with 'X'
    // (0x58) in place of 0x84 it would read as 856, a believable sum that only the digest can give
    // away.
    bytes[bytes.find('\n') + 1] = 'X';  // the money
    writer.hg.dir.Write("Data/SaveGame.dat", bytes);

    NextRun reader(writer.hg.dir, "50 key RETURN down\n");
    const std::string log = (reader.hg.dir.Path() / "messages.txt").string();
    // Messages are logged to this file while the variable is set. It is taken back right after the
    // call because the environment is shared by the whole test process.
    setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
    zv::ReadSettings(reader.g().settings, nullptr);
    const int code = zv::LoadSave(reader.g(), zv::SaveGamePath, false);
    unsetenv("ZV_MESSAGE_LOG");
    EXPECT_EQ(code, zv::SaveDamaged);
    EXPECT_EQ(reader.g().run.Funds, 0);
    EXPECT_EQ(reader.hg.dir.Read("messages.txt"),
              U8(u8"保存データの改竄(破損)を検出しました。|保存データを新規に作成します。\n"));
    EXPECT_TRUE(reader.hg.dir.Exists("Data/SaveGame.dat.damaged"));
}

TEST(SaveGame, ChangeBeyondTheDigestedBytesIsNotNoticed) {
    ShipGame writer;
    MakeDataFolder(writer);
    for (auto& st : writer.g().items.carried) std::memset(st.name, 'n', 63), st.count = 1;
    writer.g().tables.blocks.defs.resize(600);
    writer.g().tables.blocks.BlockDefCount = 500;  // a long block list pushes the items past 4096 bytes
    ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
    std::string bytes = writer.hg.dir.Read("Data/SaveGame.dat");
    // Makes sure that the byte changed next lies past the first 4096, the part that the digest
    // covers. Counted from the end, 1 and 2 are the line end and 3 is name[62], so 4 is name[61].
    ASSERT_GT(bytes.size(), 4200u);
    bytes[bytes.size() - 4] = 'm';
    writer.hg.dir.Write("Data/SaveGame.dat", bytes);
    NextRun reader(writer.hg.dir);
    zv::ReadSettings(reader.g().settings, nullptr);
    EXPECT_EQ(zv::ReadSave(reader.g(), zv::SaveGamePath, false).code, zv::SaveOk);
    EXPECT_EQ(reader.g().items.carried[4].name[61], 'm');
}

TEST(SaveGame, WithoutDigestInTheSettingsAnySaveLoads) {
    ShipGame writer;
    MakeDataFolder(writer);
    FillProgress(writer.g());
    ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
    // Replaces the settings file that held the digest. With none to compare, the load goes ahead
    // and reports digest 0, neither match nor mismatch.
    writer.hg.dir.Write("Data/Data.txt", "BGMVol:50\r\n");
    NextRun reader(writer.hg.dir);
    FreshTable(reader.g());
    zv::ReadSettings(reader.g().settings, nullptr);
    const zv::SaveReadResult r = zv::ReadSave(reader.g(), zv::SaveGamePath, false);
    EXPECT_EQ(r.code, zv::SaveOk);
    EXPECT_EQ(r.digest, 0);
    ExpectProgress(reader.g());
}

// A write stopped at each of its steps (as by a crash or a full disk) leaves a save that the next
// run loads with its digest check passing: the previous one, or the new one once it is complete.
TEST(SaveGame, WriteStoppedAtAnyStepLeavesAGoodSave) {
    // The steps in the order they run: the new file is written beside the save, the settings get
    // its digest, and the new file takes the save's name. Until the settings are written, the old
    // save and the old digest still match, hence 100. After that only the new file matches, so the
    // next run has to finish the rename and load 200.
    enum Step { kFile, kFileHalf, kSettings, kRename, kNone };
    struct Case {
        Step fail;
        int expectedFunds;
    };
    const Case cases[] = {{kFile, 100}, {kFileHalf, 100}, {kSettings, 100}, {kRename, 200}, {kNone, 200}};
    for (const Case& c : cases) {
        ShipGame first;
        MakeDataFolder(first);
        first.g().run.Funds = 100;
        ASSERT_EQ(zv::WriteSave(first.g(), zv::SaveGamePath, false), zv::SaveOk);

        first.g().run.Funds = 200;
        zv::SaveWriteSteps steps = zv::DefaultSaveWriteSteps();
        // A copy of the true steps, so that the lambda for kFileHalf can write half of the bytes
        // through it; calling steps.writeFile there would call the lambda itself.
        const zv::SaveWriteSteps real = steps;
        if (c.fail == kFile) steps.writeFile = [](std::string_view, std::string_view) { return false; };
        if (c.fail == kFileHalf)
            steps.writeFile = [&](std::string_view p, std::string_view b) {
                real.writeFile(p, b.substr(0, b.size() / 2));
                return false;
            };
        if (c.fail == kSettings)
            steps.writeSettings = [](zv::Game&) { return false; };
        if (c.fail == kRename) steps.rename = [](std::string_view, std::string_view) { return false; };
        EXPECT_EQ(zv::WriteSave(first.g(), zv::SaveGamePath, false, steps),
                  c.fail == kNone ? zv::SaveOk : zv::SaveWriteFailed) << c.fail;

        // Besides loading the expected save, a run must leave no half-finished or set-aside file
        // behind.
        auto check = [&](NextRun& next, int run) {
            zv::ReadSettings(next.g().settings, nullptr);
            const zv::SaveReadResult r = zv::ReadSave(next.g(), zv::SaveGamePath, false);
            EXPECT_EQ(r.code, zv::SaveOk) << c.fail << " run " << run;
            EXPECT_EQ(r.digest, 1) << c.fail << " run " << run;
            EXPECT_EQ(next.g().run.Funds, c.expectedFunds) << c.fail << " run " << run;
            EXPECT_FALSE(next.hg.dir.Exists("Data/SaveGame.dat.new")) << c.fail;
            EXPECT_FALSE(next.hg.dir.Exists("Data/SaveGame.dat.damaged")) << c.fail;
        };
        NextRun next(first.hg.dir);
        check(next, 1);
        NextRun later(next.hg.dir);  // finds the folder as the first load left it
        check(later, 2);
    }
}

TEST(SaveGame, ModSaveHoldsNoCampaignRecordNorDigest) {
    ShipGame writer;
    MakeDataFolder(writer);
    writer.hg.dir.Write("Mod/keep", "");
    FillProgress(writer.g());
    ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
    // Taken before the mod save is written, which must not replace the digest of the main save;
    // otherwise the next load would move the main save aside as damaged.
    const std::string digest = writer.g().settings.SaveDigest;
    ASSERT_EQ(zv::WriteSave(writer.g(), "Mod\\SaveGame.dat", true), zv::SaveOk);
    EXPECT_EQ(std::string(writer.g().settings.SaveDigest), digest);  // the main save stays checked
    const std::string mod = writer.hg.dir.Read("Mod/SaveGame.dat");
    // The empty line follows the header directly, where the main save has its 1700 bytes of
    // record.
    const std::string head = "zvSave,cVer:" + std::to_string(zv::VersionNumber) + "\r\n\r\nData\\ShipData5.dat\r\nbNum:11\r\n";
    EXPECT_EQ(mod.rfind(head, 0), 0u);

    NextRun reader(writer.hg.dir);
    FreshTable(reader.g());
    zv::ReadSettings(reader.g().settings, nullptr);
    // Values set by hand to show that the mod load leaves them alone; a loaded record would put
    // 123456 and 5000 here.
    reader.g().run.Funds = 7;
    reader.g().campaign.reward = 8;
    EXPECT_EQ(zv::ReadSave(reader.g(), "Mod\\SaveGame.dat", true).code, zv::SaveOk);
    EXPECT_EQ(reader.g().run.Funds, 7);  // the campaign values are not the mod save's
    EXPECT_EQ(reader.g().campaign.reward, 8);
    EXPECT_EQ(reader.g().campaign.CurrentSlot, 12);
    EXPECT_EQ(reader.g().campaign.UseBless, 1);
    EXPECT_EQ(reader.g().items.carried[2].itemIndex, 2);
    EXPECT_EQ(reader.g().tables.blocks.Find(zvtest::kGun)->Unlocked, 1);
    // And the main save still passes its check.
    EXPECT_EQ(zv::ReadSave(reader.g(), zv::SaveGamePath, false).digest, 1);
}

TEST(SaveGame, SlotInUseComesFromTheShipPathWhenNoneIsSaved) {
    ShipGame writer;
    MakeDataFolder(writer);
    FillProgress(writer.g());
    // With no slot stored, the load takes the number from the file name in ShipPath, 26 from
    // ShipData26.dat.
    writer.g().campaign.CurrentSlot = -1;
    std::strcpy(writer.g().campaign.ShipPath, "Data\\Ships\\ShipData26.dat");  // no such file: still loads
    ASSERT_EQ(zv::WriteSave(writer.g(), zv::SaveGamePath, false), zv::SaveOk);
    NextRun reader(writer.hg.dir);
    zv::ReadSettings(reader.g().settings, nullptr);
    reader.g().run.GameState = zv::Sortie;
    ASSERT_EQ(zv::ReadSave(reader.g(), zv::SaveGamePath, false).code, zv::SaveOk);
    EXPECT_EQ(reader.g().campaign.CurrentSlot, 26);
    EXPECT_EQ(reader.g().run.GameState, zv::Sortie);  // no ship was read
}

// Damaged files are refused with a code and leave every value as it was.
TEST(SaveGame, DamagedFilesAreRefusedWithoutChange) {
    ShipGame sg;
    FillProgress(sg.g());
    const std::string good = zv::FormatSave(zv::CaptureSave(sg.g()), false, zv::VersionNumber);
    const std::size_t head = good.find('\n') + 1;
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    };
    std::string noNul = good;
    // 260 bytes without a NUL fill the whole path field, so the text has no end inside it.
    std::memset(noNul.data() + head + 1064, 'x', 260);
    std::string badFlag = good;
    // This replacement and the two below have the same length as the text they replace, so each
    // file is wrong in one value only and not in its layout.
    badFlag.replace(badFlag.find("-100,"), 5, "-1x0,");
    std::string badCount = good;
    badCount.replace(badCount.find("ItemBank:30"), 11, "ItemBank:31");
    std::string badReal = good;
    badReal.replace(badReal.find("1.500000"), 8, "nan     ");
    const Case cases[] = {
        {"empty", "", zv::SaveBadHeader},
        {"garbage", "\x01\x02garbage\r\nmore", zv::SaveBadHeader},
        {"other file", "zvShip,cVer:10\r\n", zv::SaveBadHeader},
        {"truncated record", good.substr(0, head + 900), zv::SaveTruncated},
        {"no last line end", good.substr(0, good.size() - 2), zv::SaveTruncated},
        {"trailing bytes", good + "extra\r\n", zv::SaveTrailing},
        {"text field without end", noNul, zv::SaveGarbled},
        {"flag not a number", badFlag, zv::SaveGarbled},
        {"bank beyond 30", badCount, zv::SaveGarbled},
        {"blessing not a number", badReal, zv::SaveGarbled},
        {"oversized", std::string(zv::SaveMaxBytes + 1, 'z'), zv::SaveUnreadable},
    };
    // ReadSettings is not called, so no digest is set and the damage reaches the parse, which has
    // its own codes. With a digest that does not match, the file would be reported as SaveDamaged
    // and moved aside instead.
    ShipGame reader;
    MakeDataFolder(reader);
    // The good save holds 123456 and 2 in these places, so even a load that stops halfway would
    // show.
    reader.g().run.Funds = 31;
    reader.g().items.carried[0].count = 4;
    for (const Case& c : cases) {
        reader.hg.dir.Write("Data/SaveGame.dat", c.bytes);
        EXPECT_EQ(zv::ReadSave(reader.g(), zv::SaveGamePath, false).code, c.code) << c.what;
        EXPECT_EQ(reader.g().run.Funds, 31) << c.what;
        EXPECT_EQ(reader.g().items.carried[0].count, 4) << c.what;
        EXPECT_EQ(reader.g().tables.blocks.Find(zvtest::kGun)->Unlocked, 0) << c.what;
        EXPECT_TRUE(reader.hg.dir.Exists("Data/SaveGame.dat")) << c.what;  // left where it was
    }
    // Every cut of a good save is refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // n runs from the empty text to one byte short of the full save. Since even the last line
        // end is needed, a shortened file cannot pass for a whole one.
        zv::SaveState s;
        ASSERT_NE(zv::ParseSave(std::string_view(good).substr(0, n), false, s), zv::SaveOk) << n;
    }
}

TEST(SaveGame, NothingIsWrittenInEditorMode) {
    ShipGame sg;
    MakeDataFolder(sg);
    sg.g().run.EditorMode = 1;
    // Not writing is intended in this mode, so it counts as success. The settings file, where the
    // digest would go, is not written either.
    EXPECT_EQ(zv::WriteSave(sg.g(), zv::SaveGamePath, false), zv::SaveOk);
    EXPECT_FALSE(sg.hg.dir.Exists("Data/SaveGame.dat"));
    EXPECT_FALSE(sg.hg.dir.Exists("Data/Data.txt"));
}

}  // namespace
