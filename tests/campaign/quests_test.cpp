// The quest file and its operations: new quests first, deletes and finds by exact title, the file's
// lines as written and as read back, damaged and oversized files, and files that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "campaign/quests.h"
#include "util/cp932.h"

namespace {

// The defaults give a quest that differs from others by its title alone, which is enough for the
// tests of order, finds and deletes.
zv::QuestRecord Quest(const std::string& title, int owner = -1, int tag = 0, const std::string& requester = "",
                      const std::string& overview = "") {
    zv::QuestRecord q;
    util::CopyText(q.title, title);
    util::CopyText(q.requester, requester);
    util::CopyText(q.overview, overview);
    q.ownerModel = owner;
    q.tag = tag;
    return q;
}

std::vector<std::string> Titles(const std::vector<zv::QuestRecord>& quests) {
    std::vector<std::string> out;
    for (const zv::QuestRecord& q : quests) out.push_back(q.title);
    return out;
}

class Quests : public ::testing::Test {
protected:
    // Writing any file into Data makes the folder exist, so the first add has a place for the
    // quest file while the file itself is still absent.
    Quests() { game.dir.Write("Data/keep.txt", ""); }
    int Update(const zv::QuestRecord& q, int mode) { return zv::UpdateQuests(game.g(), q, mode); }
    std::string File() { return game.dir.Read("Data/qustsav.dat"); }
    // Reads the file afresh instead of looking at the list in memory, so a test sees what was
    // really written. It also fails when the file cannot be read.
    std::vector<std::string> OnDisk() {
        std::vector<zv::QuestRecord> read;
        EXPECT_EQ(zv::ReadQuestFile(zv::QuestFilePath, read), 0);
        return Titles(read);
    }

    zvtest::HeadlessGame game;
};

TEST_F(Quests, TheFirstAddCreatesTheFileAndEachNewQuestStandsFirst) {
    EXPECT_FALSE(game.dir.Exists("Data/qustsav.dat"));
    EXPECT_EQ(Update(Quest("護衛任務", 3, 7, "軍令部", "港へ|急げ, 今すぐ"), zv::QuestAdd), 1);
    // The title line holds title, requester, tag and owner in that order, so tag 7 stands before
    // owner 3. The overview is the rest of its line, which is why its comma and bar need no
    // escape.
    EXPECT_EQ(File(),
              "zelQustSave,100\r\n\r\n"
              "@Title,護衛任務,軍令部,7,3\r\n@Overview,港へ|急げ, 今すぐ\r\n@End\r\n");
    EXPECT_EQ(Update(Quest("B"), zv::QuestAdd), 1);
    EXPECT_EQ(Update(Quest("C"), zv::QuestAdd), 1);
    const std::vector<std::string> expected = {"C", "B", "護衛任務"};
    EXPECT_EQ(OnDisk(), expected);
    EXPECT_EQ(Titles(game.g().quests.list), expected);
}

TEST_F(Quests, AddingATitleThatExistsChangesNothing) {
    ASSERT_EQ(Update(Quest("A", 1, 1, "x", "first"), zv::QuestAdd), 1);
    const std::string before = File();
    // The second quest differs in every field but the title, so an add that updated the old entry
    // would change the file.
    EXPECT_EQ(Update(Quest("A", 2, 2, "y", "second"), zv::QuestAdd), 0);
    EXPECT_EQ(File(), before);
}

TEST_F(Quests, DeleteAndFindMatchTheWholeTitleOnly) {
    for (const char* t : {"Q", "Quest", "Quest2", "Quest"}) Update(Quest(t), zv::QuestAdd);
    // The list is now Quest2, Quest, Q (the second "Quest" was not added).
    struct Case {
        // A find gives the index in the list, newest first, or -1 for no match. A delete gives -1
        // when it removed a quest and 0 when there was none, so -1 means opposite things in the
        // two modes. The unknown mode 5 gives 0 and changes nothing.
        const char* title;
        int mode;
        int result;
        std::vector<std::string> after;
    } cases[] = {
        {"Quest", zv::QuestFind, 1, {"Quest2", "Quest", "Q"}},
        {"Ques", zv::QuestFind, -1, {"Quest2", "Quest", "Q"}},
        {"Quest ", zv::QuestFind, -1, {"Quest2", "Quest", "Q"}},
        {"Q", zv::QuestFind, 2, {"Quest2", "Quest", "Q"}},
        {"Quest", 5, 0, {"Quest2", "Quest", "Q"}},
        {"Nothing", zv::QuestDelete, 0, {"Quest2", "Quest", "Q"}},
        {"Quest", zv::QuestDelete, -1, {"Quest2", "Q"}},
        {"Quest", zv::QuestDelete, 0, {"Quest2", "Q"}},
        {"Quest2", zv::QuestDelete, -1, {"Q"}},
        {"Q", zv::QuestDelete, -1, {}},
    };
    // The cases share one list and must run in this order: "Quest" is deleted once with -1, and
    // the same call after it finds nothing and gives 0. The last delete leaves a file that still
    // reads without error as an empty list.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(Update(Quest(c.title), c.mode), c.result);
        EXPECT_EQ(OnDisk(), c.after);
    }
}

TEST_F(Quests, AFileIsReadFieldByFieldAndWrittenBackAsRead) {
    // The input mixes line ends and holds lines to be passed over: @Titles must not match @Title
    // by its beginning, and an overview counts only between a title and its @End. The last two
    // quests have no @End, so a new title or the end of the file must close a quest too.
    game.dir.Write("Data/qustsav.dat",
                   "zelQustSave,3\n\n"
                   "; a comment and an unknown command\n@Titles,not a quest\n"
                   "@Overview,before any title: ignored\n"
                   "@Title,Three fields,req,42\n@Overview,a,,b|c\n@End\n"
                   "@End\n@Overview,after the end: ignored\n"
                   "@Title,,,x,9\r\n"
                   "@Title,Five,r,-3,21\r\n");
    std::vector<zv::QuestRecord> q;
    ASSERT_EQ(zv::ReadQuestFile(zv::QuestFilePath, q), 0);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_STREQ(q[0].title, "Three fields");
    EXPECT_STREQ(q[0].requester, "req");
    EXPECT_EQ(q[0].tag, 42);
    EXPECT_EQ(q[0].ownerModel, zv::QuestNoOwner);
    EXPECT_STREQ(q[0].overview, "a, ,b|c");  // the ",," rule
    EXPECT_STREQ(q[1].title, " ");           // empty fields read as one blank
    EXPECT_STREQ(q[1].requester, " ");
    EXPECT_EQ(q[1].tag, 0);
    EXPECT_EQ(q[1].ownerModel, 9);
    EXPECT_STREQ(q[1].overview, "");
    EXPECT_EQ(q[2].ownerModel, 21);  // outside 0..20: no model, but kept as written

    // After a find without a match the file is in the writer's own form: the absent owner is
    // written as -9999, the line ends are CR LF, and the empty field between two commas has become
    // a blank.
    EXPECT_EQ(Update(Quest("none"), zv::QuestFind), -1);
    EXPECT_NE(File().find("@Title,Three fields,req,42,-9999\r\n@Overview,a, ,b|c\r\n@End\r\n"), std::string::npos);
}

TEST_F(Quests, OverlongLinesAndTextsAreCutWithoutSplittingACharacter) {
    std::string longTitle = "x";
    for (int i = 0; i < 60; ++i) longTitle += "艦";  // 1 + 120 bytes: 77 bytes hold "x" and 38 characters
    std::string longOverview(3000, 'o');
    // The second title line of this part begins behind a NUL byte and must not become a quest, so
    // two quests are expected and not three.
    game.dir.Write("Data/qustsav.dat", "@Title," + longTitle + ",r,1,2\n@Overview," + longOverview + "\n@End\n" +
                                           "@Title,Next,r,1,2\n" + std::string(1, '\0') + "@Title,After a NUL,r,1,2\n");
    std::vector<zv::QuestRecord> q;
    ASSERT_EQ(zv::ReadQuestFile(zv::QuestFilePath, q), 0);
    ASSERT_EQ(q.size(), 2u);
    std::string expected = "x";
    // Each character takes two bytes, so 1 + 38 * 2 = 77. A thirty-ninth would need 79, and taking
    // half of it would leave a broken character at the end.
    for (int i = 0; i < 38; ++i) expected += "艦";
    EXPECT_EQ(std::string(q[0].title), expected);
    EXPECT_EQ(std::string(q[0].overview), std::string(511, 'o'));  // the rest of the line is skipped
    EXPECT_STREQ(q[1].title, "Next");
}

TEST_F(Quests, GarbageAndTruncatedFilesReadAsTheQuestsTheyHold) {
    // The length 4 is given because the text holds a zero byte: without it the string would end
    // after two bytes.
    const std::string cases[] = {
        std::string("\xff\xfe\x00\x81", 4),
        "@Title",
        "@Title,",
        "@Title,Cut,re",
        std::string(5000, '@'),
        "\x81",
    };
    for (const std::string& bytes : cases) {
        std::vector<zv::QuestRecord> q = zv::ParseQuests(bytes);
        for (const zv::QuestRecord& r : q) {
            // A length below the size of the array shows that the terminator is inside it. How
            // many quests such bytes give is left open here.
            EXPECT_LT(std::strlen(r.title), sizeof r.title);
            EXPECT_LT(std::strlen(r.overview), sizeof r.overview);
        }
    }
    // A title line with no fields at all still counts as a quest.
    EXPECT_EQ(zv::ParseQuests("@Title").size(), 1u);
    const std::vector<zv::QuestRecord> bare = zv::ParseQuests("@Title,A\r\n@Overview\r\n");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_STREQ(bare[0].overview, "") << "an overview line without a comma gives no text";
    EXPECT_EQ(Titles(zv::ParseQuests("@Title,Cut,re")), std::vector<std::string>{"Cut"});
}

TEST_F(Quests, AFileThatCannotBeReadIsLeftAsItIs) {
    // A folder under the file's name exists but cannot be read as a file. This differs from an
    // absent file, which an add simply creates.
    std::filesystem::create_directories(game.dir.Path() / "Data/qustsav.dat");
    EXPECT_EQ(Update(Quest("A"), zv::QuestAdd), zv::QuestFileUnreadable);
    EXPECT_TRUE(std::filesystem::is_directory(game.dir.Path() / "Data/qustsav.dat"));

    std::filesystem::remove(game.dir.Path() / "Data/qustsav.dat");
    // The title line is 18 bytes long, so the file is 18 bytes over the limit. An add that took it
    // for empty would write over the quest it holds, hence the comparison with the whole text
    // afterwards.
    const std::string huge = "@Title,Kept,r,1,2\n" + std::string(zv::QuestFileMaxBytes, ';');
    game.dir.Write("Data/qustsav.dat", huge);
    EXPECT_EQ(Update(Quest("A"), zv::QuestAdd), zv::QuestFileUnreadable);
    EXPECT_EQ(File(), huge);
}

TEST_F(Quests, AnAddThatCannotBeWrittenReportsItAndChangesNothing) {
    ASSERT_EQ(Update(Quest("Old"), zv::QuestAdd), 1);
    const std::string before = File();
    // The temporary file beside the quest file cannot be made: a folder stands in its way.
    std::filesystem::create_directories(game.dir.Path() / ("Data/qustsav.dat.tmp" + std::to_string(getpid())));
    EXPECT_EQ(Update(Quest("New"), zv::QuestAdd), zv::QuestFileUnwritable);
    EXPECT_EQ(Update(Quest("Old"), zv::QuestDelete), zv::QuestFileUnwritable);
    EXPECT_EQ(Update(Quest("Old"), zv::QuestFind), 0) << "a find needs no write";
    EXPECT_EQ(File(), before);
    // The list in memory must match the file after the failed writes: "New" is not left in it and
    // "Old" is not missing.
    EXPECT_EQ(Titles(game.g().quests.list), std::vector<std::string>{"Old"});
}

}  // namespace
