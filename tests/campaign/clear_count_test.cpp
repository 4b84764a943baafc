// Clear counts in mission files: the line rewritten or appended, "@ClerFlag,-1" kept, scrambled
// files rewritten so that the loader still reads them, and files that cannot be read or written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "campaign/clear_count.h"
#include "campaign/sea_fixture.h"

namespace {

using zvtest::Lines;
using zvtest::SeaGame;

// Both constants name one file: kPath is the backslash spelling handed to the zv functions, kDisk
// the slash spelling used by the test folder. They must be changed together, or a test would write
// one file and ask about another.
constexpr const char* kPath = "Data\\Sea\\t.txt";
constexpr const char* kDisk = "Data/Sea/t.txt";

TEST(ClearCount, TheLineTheSummaryReadsIsRewrittenOrAppended) {
    struct Case {
        const char* what;
        std::string before;
        // `keep` is the third argument of SetClearCount. With 1, a count of -1 stays as it is,
        // while 7 is still replaced. The line that decides is the last one: with -1 first and 4
        // last, `keep` 1 still turns the 4 into 5.
        int count, keep;
        std::string after;
    } cases[] = {
        {"a count replaced", "zvSea\r\n@Title,T\r\n@ClerFlag,2\r\n@Reward,50\r\n", 3, 0,
         "zvSea\r\n@Title,T\r\n@ClerFlag,3\r\n@Reward,50\r\n"},
        {"-1 kept when asked", "zvSea\r\n@ClerFlag,-1\r\n", 0, 1, "zvSea\r\n@ClerFlag,-1\r\n"},
        {"-1 replaced otherwise", "zvSea\r\n@ClerFlag,-1\r\n", 0, 0, "zvSea\r\n@ClerFlag,0\r\n"},
        {"a counted file reset", "zvSea\r\n@ClerFlag,7\r\n", 0, 1, "zvSea\r\n@ClerFlag,0\r\n"},
        {"appended when missing", "zvSea\r\n@Title,T\r\n", 1, 0, "zvSea\r\n@Title,T\r\n@ClerFlag,1\r\n"},
        {"appended after a last line without its end", "zvSea\n@Title,T", 1, 0, "zvSea\n@Title,T\n@ClerFlag,1\n"},
        {"appended to a header alone", "zvSea", 1, 1, "zvSea\r\n@ClerFlag,1\r\n"},
        {"the last of two lines, which the summary takes", "zvSea\r\n@ClerFlag,-1\r\n; x\r\n@ClerFlag,4\r\n", 5, 1,
         "zvSea\r\n@ClerFlag,-1\r\n; x\r\n@ClerFlag,5\r\n"},
        {"a line without a number", "zvSea\r\n@ClerFlag\r\n", 1, 0, "zvSea\r\n@ClerFlag,1\r\n"},
        {"the last line, with no line end", "zvSea\r\n@ClerFlag,1", 2, 0, "zvSea\r\n@ClerFlag,2"},
        {"a comment naming it is no command", "zvSea\r\n;@ClerFlag,9\r\n", 1, 0, "zvSea\r\n;@ClerFlag,9\r\n@ClerFlag,1\r\n"},
        {"another command holding the name keeps its text", "zvSea\r\n@Title,@ClerFlag\r\n", 1, 0,
         "zvSea\r\n@Title,@ClerFlag\r\n@ClerFlag,1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::TempDir dir;
        dir.Write(kDisk, c.before);
        // The result is 1 even where a kept -1 leaves the bytes unchanged, so it reports success
        // and not a changed file.
        EXPECT_EQ(zv::SetClearCount(kPath, c.count, c.keep), 1);
        EXPECT_EQ(dir.Read(kDisk), c.after);
    }
}

TEST(ClearCount, TheSummaryReadsTheNewCountAndEverythingElseAsBefore) {
    SeaGame s;
    // The count stands in the middle, so that lines on both sides of it, a long line of plain text
    // among them, have to survive the rewrite.
    const std::vector<std::string> lines = {"@Title,任務", "@Reward,155,0", "@ClerFlag,2", "@NextSeaLavel,6",
                                            std::string(700, 'x'), "@CDelList,Data\\x.txt"};
    s.Summary(lines);
    ASSERT_EQ(s.info().clearFlag, 2);
    ASSERT_EQ(zv::SetClearCount(kPath, 3, 0), 1);
    // The info is copied after the file is rewritten but before it is loaded again, so the title
    // read from the old text can be compared with the one read from the new text.
    const zv::MissionInfo before = s.info();
    zv::ClearDrops(s.g().mission);
    zv::LoadSea(s.g(), kPath, 1, 0);
    EXPECT_EQ(s.info().clearFlag, 3);
    EXPECT_STREQ(s.info().title, before.title);
    EXPECT_EQ(s.info().reward, 155);
    EXPECT_EQ(s.info().nextSeaLevel, 6);
    EXPECT_STREQ(s.info().cdelList, "Data\\x.txt");
    EXPECT_EQ(zv::GetClearCount(kPath), 3);
}

TEST(ClearCount, AScrambledFileStaysScrambledAndReadsTheNewCount) {
    struct Case {
        std::vector<std::string> lines;
        int count;
        // The count that both the loader and GetClearCount must report. It equals `count` in these
        // rows, also where -1 gives way to 0, because the call below passes 0 for `keep`.
        int expected;
    } cases[] = {
        {{"@Title,暗号", "@ClerFlag,4", "@Reward,300,0"}, 5, 5},  // replaced: the later lines shift key phase
        {{"@Title,暗号", "@Reward,300,0"}, 1, 1},                 // appended
        {{"@ClerFlag,-1", "@Reward,300,0"}, 0, 0},
    };
    for (const Case& c : cases) {
        SeaGame s;
        s.Summary(c.lines);  // writes the plain file; replace it with the scrambled one
        // The header stays readable and is written apart from the scrambled lines. Its length is
        // used below to cut the body off again.
        const std::string header = "zvSea,1,250\r\n";
        s.hg.dir.Write(kDisk, header + zvtest::ScrambledLines(c.lines));
        ASSERT_EQ(zv::SetClearCount(kPath, c.count, 0), 1);

        const std::string after = s.hg.dir.Read(kDisk);
        ASSERT_EQ(after.compare(0, header.size(), header), 0);
        std::string body = after.substr(header.size());
        EXPECT_EQ(body.find("@ClerFlag"), std::string::npos) << "the body is scrambled";
        // The key position starts at 0 on the first byte after the header, not at the start of the
        // file. Starting it elsewhere would turn the body into noise and both searches below would
        // fail.
        int position = 0;
        zv::Descramble(body.data(), position, body.size());
        // The line end is part of the search, so a 5 cannot be matched by a longer number such as
        // 50. The reward line is searched as well, since it follows the count and would come out
        // garbled if it were not scrambled anew for its new position.
        EXPECT_NE(body.find("@ClerFlag," + std::to_string(c.expected) + "\r\n"), std::string::npos) << body;
        EXPECT_NE(body.find("@Reward,300,0\r\n"), std::string::npos) << body;

        zv::ClearDrops(s.g().mission);
        zv::LoadSea(s.g(), kPath, 1, 0);
        EXPECT_EQ(s.info().clearFlag, c.expected);
        EXPECT_EQ(s.info().reward, 300);
        EXPECT_EQ(zv::GetClearCount(kPath), c.expected);
    }
}

TEST(ClearCount, ReadingTheCount) {
    struct Case {
        std::string file;
        // The two readers differ when the line is missing: GetClearCount gives -1, the summary
        // gives 0. A -1 from GetClearCount can therefore mean a written -1 or no line at all.
        int get, summary;
    } cases[] = {
        {"zvSea\r\n@ClerFlag,3\r\n", 3, 3},
        {"zvSea\r\n@ClerFlag,3\r\n@ClerFlag,-1\r\n", -1, -1},
        {"zvSea\r\n@ClerFlag\r\n", 0, 0},
        {"zvSea\r\n@Title,x\r\n", -1, 0},
        {"zvSea\r\n@ClerFlag,,8\r\n", 0, 0},  // the ",," rule: an empty first argument
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        zvtest::TempDir dir;
        dir.Write(kDisk, c.file);
        EXPECT_EQ(zv::GetClearCount(kPath), c.get);
        EXPECT_EQ(zv::SummaryClearCount(kPath), c.summary);
    }
}

TEST(ClearCount, FilesThatCannotBeReadOrWrittenAreLeftAsTheyAre) {
    zvtest::TempDir dir;
    EXPECT_EQ(zv::SetClearCount(kPath, 1, 0), 0) << "missing";
    // A failed call must not leave a new file behind where there was none.
    EXPECT_FALSE(dir.Exists(kDisk));
    EXPECT_EQ(zv::GetClearCount(kPath), -1);
    EXPECT_EQ(zv::SummaryClearCount(kPath), -1) << "an unreadable mission counts nothing";

    dir.Write("outside.txt", "zvSea\r\n@ClerFlag,1\r\n");
    // The Data folder is made first so that the path through it and back out does lead to
    // outside.txt on disk. The refusal then comes from the path leaving the folder, not from a
    // missing folder.
    std::filesystem::create_directories(dir.Path() / "Data");
    EXPECT_EQ(zv::SetClearCount("Data\\..\\outside.txt", 5, 0), 0);
    EXPECT_EQ(zv::GetClearCount("Data\\..\\outside.txt"), -1);
    EXPECT_EQ(dir.Read("outside.txt"), "zvSea\r\n@ClerFlag,1\r\n");

    const std::string original = "zvSea\r\n@ClerFlag,1\r\n@Title,T\r\n";
    dir.Write(kDisk, original);
    // The new file cannot be made beside the old one: a folder stands where it would go.
    const auto blocker = dir.Path() / ("Data/Sea/t.txt.tmp" + std::to_string(getpid()));
    // A folder under the temporary name, which ends in the process id, makes creating that file
    // fail whatever rights the test runs with.
    std::filesystem::create_directories(blocker);
    EXPECT_EQ(zv::SetClearCount(kPath, 2, 0), 0);
    EXPECT_EQ(dir.Read(kDisk), original);
    // The same call succeeds once the folder is gone, which shows that nothing else caused the
    // failure and that a failed attempt does not hinder a later one.
    std::filesystem::remove(blocker);
    EXPECT_EQ(zv::SetClearCount(kPath, 2, 0), 1);
    EXPECT_EQ(dir.Read(kDisk), "zvSea\r\n@ClerFlag,2\r\n@Title,T\r\n");
}

TEST(ClearCount, ANewGameSetsCountedMissionsToZeroAndKeepsUncountedOnes) {
    zvtest::TempDir dir;
    dir.Write("Data/Sea/a.txt", "zvSea\r\n@ClerFlag,5\r\n");
    dir.Write("Data/Sea/Sub/b.txt", "zvSea\r\n@ClerFlag,-1\r\n");
    dir.Write("Data/Sea/c.txt", "zvSea\r\n@Title,C\r\n");
    dir.Write("Data/Sea/notes.txt", "not a mission\r\n");
    // The 3 are a, b and c. The one in the subfolder counts although its -1 is kept, c counts by
    // gaining a line with 0, and notes.txt, which lacks the zvSea header, is neither counted nor
    // touched.
    EXPECT_EQ(zv::ResetClearCounts("Data\\Sea"), 3);
    EXPECT_EQ(dir.Read("Data/Sea/a.txt"), "zvSea\r\n@ClerFlag,0\r\n");
    EXPECT_EQ(dir.Read("Data/Sea/Sub/b.txt"), "zvSea\r\n@ClerFlag,-1\r\n");
    EXPECT_EQ(dir.Read("Data/Sea/c.txt"), "zvSea\r\n@Title,C\r\n@ClerFlag,0\r\n");
    EXPECT_EQ(dir.Read("Data/Sea/notes.txt"), "not a mission\r\n");
}

}  // namespace
