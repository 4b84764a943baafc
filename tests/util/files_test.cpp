// Date steps, file kinds, file times, the sea-file walk and the folder helpers.
#include "util/files.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "utf8_names.h"

namespace {

using zvtest::U8;

// Checks date arithmetic, recognition of ship and sea files, folder walks, tree copies and
// deletes, and local file times. The file tests run in a fresh working folder: they lay files out
// by disk path, call the helpers with game paths that often differ in letter case, then look at
// the result or at the disk. The sea-walk tests add a shared folder tree on top of that, and the
// file-time test switches the time zone for each case.
TEST(AddDays, StepsOverMonthsYearsAndLeapDays) {
    // Dates are year, month and day digits, and the result is the same digits as an int. 1900 and
    // 2100 are not leap years but 2000 is, hence the three February cases. For "2015" both month
    // and day read as 0: month 0 of 2015 is December 2014, and day 0 of that is 30 November.
    struct Case {
        const char* date;
        int days;
        int expected;
    } const cases[] = {
        {"20150430", 1, 20150501},   {"20151231", 1, 20160101},   {"20160301", -1, 20160229},
        {"20000228", 1, 20000229},   {"19000228", 1, 19000301},   {"21000228", 1, 21000301},
        {"20150101", 0, 20150101},   {"19991231", 1, 20000101},   {"20000101", -1, 19991231},
        {"20160229", 365, 20170228}, {"20160229", 366, 20170301}, {"20240229", -366, 20230228},
        {"20241231", -366, 20231231}, {"20200101", 10000, 20470519},
        {"20150430xyz", 1, 20150501},  // only the first eight characters count
        // Out-of-range parts roll over like mktime.
        {"20151301", 0, 20160101},   {"20150001", 0, 20141201},   {"20150300", 0, 20150228},
        {"20150132", 0, 20150201},   {"20161300", 0, 20161231},
        {"201504", 0, 20150331},     // the missing day reads as 0
        {"2015", 0, 20141130},
    };
    for (const Case& c : cases) EXPECT_EQ(util::AddDays(c.date, c.days), c.expected) << c.date << " + " << c.days;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. While dir_
// lives, its folder is the working folder that relative paths start from.
class FilesTest : public testing::Test {
protected:
    zvtest::TempDir dir_;
};

// The kind comes from the first non-empty comma field of the first line, and the mark may stand
// anywhere inside that field: "myzvSea2" is a sea and "zvShipE" a ship. A mark in a later field or
// on a later line does not count.
TEST_F(FilesTest, FileKindReadsTheFirstField) {
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
    } const cases[] = {
        {"ship.txt", "zvShip,Fubuki,3\r\n1,2\n", util::kFileShip},
        {"scrambled.txt", "zvShipE,xx\n", util::kFileShip},
        {"sea.txt", "zvSea,Bay\n", util::kFileSea},
        {"sea_bare.txt", "zvSea", util::kFileSea},
        {"sea_inside.txt", "myzvSea2,Bay\n", util::kFileSea},
        {"sea_leading_comma.txt", ",,zvSea\n", util::kFileSea},  // empty fields are skipped
        {"sea_long.txt", "zvSea" + std::string(3000, 'x') + "\n", util::kFileSea},
        {"second_field.txt", "name,zvSea\n", util::kFileOther},
        {"second_line.txt", "\nzvSea\n", util::kFileOther},
        {"past_line_limit.txt", std::string(1100, 'x') + ",zvSea\n", util::kFileOther},
        {"trail.txt", "\x83zvSea\n", util::kFileOther},  // 83 7A is one character, no "zvSea" in it
        {"other.txt", "hello,world\n", util::kFileOther},
        {"empty.txt", "", util::kFileOther},
    };
    for (const Case& c : cases) {
        dir_.Write(std::string("Kinds/") + c.name, c.bytes);
        // The folder was written as "Kinds/", so each case also goes through the lookup that
        // ignores letter case.
        EXPECT_EQ(util::FileKind(std::string("kinds\\") + c.name), c.kind) << c.name;
    }
    // A missing file or a folder is reported as the other kind, with no separate error value.
    EXPECT_EQ(util::FileKind("Kinds\\missing.txt"), util::kFileOther);
    EXPECT_EQ(util::FileKind("Kinds"), util::kFileOther);
}

// The tree holds eight files, of which five are seas. The ship, the empty file, the notes and the
// empty folder must add nothing to the count.
class SeaWalkTest : public FilesTest {
protected:
    void SetUp() override {
        dir_.Write("Seas/a_sea.txt", "zvSea,1\n");
        dir_.Write("Seas/b/x.txt", "zvSea,2\n");
        dir_.Write("Seas/b/y.txt", "zvShip,3\n");
        dir_.Write("Seas/b/deep/z.txt", "zvSea,4\n");
        dir_.Write("Seas/c_sea.txt", "zvSea,5\n");
        dir_.Write("Seas/empty.txt", "");
        dir_.Write("Seas/notes.txt", "notes\n");
        dir_.Write(U8(u8"Seas/海/w.txt"), "zvSea,6\n");
        std::filesystem::create_directories(dir_.Path() / "Seas/e");
    }
};

// Files and folders are sorted together by name, and a folder is walked at its own place in the
// order. So index 1 is b\deep\z.txt, because "b" comes before "c_sea.txt" and "deep" before
// "x.txt". An index outside the range gives an empty string.
TEST_F(SeaWalkTest, CountsAndIndexesInNameOrder) {
    EXPECT_EQ(util::CountSeaFiles("Seas"), 5);
    EXPECT_EQ(util::CountSeaFiles("seas"), 5);
    const char* expected[] = {"Seas\\a_sea.txt", "Seas\\b\\deep\\z.txt", "Seas\\b\\x.txt", "Seas\\c_sea.txt",
                              "Seas\\海\\w.txt"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(util::NthSeaFile("Seas", i), expected[i]) << i;
    EXPECT_EQ(util::NthSeaFile("Seas", 5), "");
    EXPECT_EQ(util::NthSeaFile("Seas", -1), "");
    // The root keeps the caller's spelling in the result. Index 0 here is deep\z.txt, which makes
    // x.txt index 1.
    EXPECT_EQ(util::NthSeaFile("seas\\B", 1), "seas\\B\\x.txt");
    EXPECT_EQ(util::CountSeaFiles("NoSuch"), 0);
    EXPECT_EQ(util::NthSeaFile("NoSuch", 0), "");
}

// One link leads back to Seas and the other to Seas/b, so following them would meet the same files
// again. Both the count and the last index must stay as they were without links.
TEST_F(SeaWalkTest, SymlinkedFoldersAreNotFollowed) {
    std::filesystem::create_directory_symlink("..", dir_.Path() / "Seas/b/up");
    std::filesystem::create_directory_symlink(".", dir_.Path() / "Seas/b/self");
    EXPECT_EQ(util::CountSeaFiles("Seas"), 5);
    EXPECT_EQ(util::NthSeaFile("Seas", 4), "Seas\\海\\w.txt");
}

// Only the top level counts, so inner.txt is left out, and folders count along with files. Callers
// must check `found` before using the name, as an index of 3 or -1 finds nothing.
TEST_F(FilesTest, CountAndNthEntry) {
    dir_.Write("Box/b.txt", "");
    dir_.Write("Box/A/inner.txt", "");
    dir_.Write("Box/c", "");
    EXPECT_EQ(util::CountEntries("box"), 3);
    EXPECT_EQ(util::CountEntries("NoSuch"), 0);
    const util::NthEntryResult first = util::NthEntry("box", 0);
    EXPECT_TRUE(first.found);
    EXPECT_FALSE(first.isFile);
    EXPECT_EQ(first.name, "A");
    const util::NthEntryResult second = util::NthEntry("box", 1);
    EXPECT_TRUE(second.found);
    EXPECT_TRUE(second.isFile);
    EXPECT_EQ(second.name, "b.txt");
    EXPECT_FALSE(util::NthEntry("box", 3).found);
    EXPECT_FALSE(util::NthEntry("box", -1).found);
}

// Copying into an existing folder merges with it and overwrites files of the same name. The source
// may also be a single file, in which case the second path names the new file and not a folder to
// put it in.
TEST_F(FilesTest, CopyTreeCopiesFoldersAndFiles) {
    dir_.Write("Src/a.txt", "A");
    dir_.Write("Src/sub/b.txt", "B");
    dir_.Write("Dst/Deep/a.txt", "old");
    ASSERT_TRUE(util::CopyTree("src", "Dst\\Deep"));
    EXPECT_EQ(dir_.Read("Dst/Deep/a.txt"), "A");
    EXPECT_EQ(dir_.Read("Dst/Deep/sub/b.txt"), "B");

    ASSERT_TRUE(util::CopyTree("Src", "New\\Tree"));  // the destination folders are made
    EXPECT_EQ(dir_.Read("New/Tree/sub/b.txt"), "B");

    ASSERT_TRUE(util::CopyTree("Src\\sub\\b.txt", "Out\\b2.txt"));
    EXPECT_EQ(dir_.Read("Out/b2.txt"), "B");
    EXPECT_EQ(dir_.Read("Src/sub/b.txt"), "B");

    EXPECT_FALSE(util::CopyTree("Missing", "Dst2"));
    EXPECT_FALSE(dir_.Exists("Dst2"));
}

TEST_F(FilesTest, CopyTreeRefusesUnsafePaths) {
    dir_.Write("Src/a.txt", "A");
    struct Case {
        const char* from;
        const char* to;
    } const cases[] = {
        {"..\\x", "Dst"}, {"Src", "..\\Dst"}, {"Src", "\\tmp\\zv"}, {"Src", "C:\\zv"}, {"/etc", "Dst"}, {"", "Dst"},
    };
    for (const Case& c : cases) EXPECT_FALSE(util::CopyTree(c.from, c.to)) << c.from << " -> " << c.to;
    // A refused copy must leave nothing behind. The check on "tmp" covers \tmp\zv being taken as a
    // relative path.
    EXPECT_FALSE(dir_.Exists("Dst"));
    EXPECT_FALSE(dir_.Exists("tmp"));
}

TEST_F(FilesTest, DeleteTreeRemovesFilesAndFolders) {
    dir_.Write("Tree/a.txt", "");
    dir_.Write("Tree/sub/b.txt", "");
    dir_.Write("lone.txt", "");
    EXPECT_TRUE(util::DeleteTree("tree"));
    EXPECT_FALSE(dir_.Exists("Tree"));
    EXPECT_TRUE(util::DeleteTree("LONE.txt"));
    EXPECT_FALSE(dir_.Exists("lone.txt"));
    // A missing path counts as success, since nothing is left to delete.
    EXPECT_TRUE(util::DeleteTree("Missing"));
}

TEST_F(FilesTest, DeleteTreeRefusesUnsafePaths) {
    dir_.Write("Work/keep.txt", "keep");
    dir_.Write("Work/Play/stay.txt", "stay");
    const std::string absolute = (dir_.Path() / "Work/keep.txt").string();
    // From inside Play the relative paths name real things: "..\keep.txt" is an existing file and
    // "." is the folder that holds stay.txt. The temporary folder's destructor goes back to the
    // old working folder before it removes the tree.
    std::filesystem::current_path(dir_.Path() / "Work/Play");
    for (const std::string& path : {std::string("..\\keep.txt"), std::string(".."), std::string("."),
                                    std::string(""), std::string(".\\"), absolute}) {
        // Refused paths return true as well, so only the checks on disk below show that nothing
        // was deleted.
        EXPECT_TRUE(util::DeleteTree(path)) << path;
    }
    EXPECT_TRUE(dir_.Exists("Work/keep.txt"));
    EXPECT_TRUE(dir_.Exists("Work/Play/stay.txt"));
}

// The extension starts at the last dot and is compared with its case, as a prefix: "a.pngx"
// passes, while "a.PNG" and "a.png.txt" do not.
TEST(IsImageFile, ComparesTheExtensionPrefix) {
    struct Case {
        const char* path;
        bool image;
    } const cases[] = {
        {"a.png", true}, {"a.jpg", true}, {"a.jpeg", true}, {"a.bmp", true}, {"a.tga", true}, {"a.dds", true},
        {"a.pngx", true}, {"Img.v2\\bar.png", true}, {"a.txt.png", true},
        {"a.PNG", false}, {"a.jp", false}, {"a.png.txt", false}, {"a", false}, {"", false}, {".gif", false},
    };
    for (const Case& c : cases) EXPECT_EQ(util::IsImageFile(c.path), c.image) << c.path;
}

}  // namespace

namespace {

// Runs with the local time zone set to `tz` and puts the old one back afterwards.
class LocalZone {
public:
    explicit LocalZone(const char* tz) {
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ value for later local-time conversions.
        tzset();
    }
    ~LocalZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    // Stays false when TZ was not set at all, so the destructor removes the variable instead of
    // setting it to an empty string.
    bool had_ = false;
};

// POSIX zone strings count hours west of UTC, so "JST-9" is nine hours ahead (03 becomes 12) and
// "EST5" five behind (22 on the 17th). The file is stamped once and only the zone changes between
// cases.
TEST_F(FilesTest, FileWriteTimeIsTheLastWriteInLocalTime) {
    dir_.Write("Stamp/ship.dat", "x");
    // 2015-04-18 03:04:05 UTC.
    const timeval times[2] = {{1429326245, 0}, {1429326245, 0}};
    ASSERT_EQ(utimes("Stamp/ship.dat", times), 0);
    struct Case {
        const char* tz;
        util::LocalStamp expected;
    } const cases[] = {
        {"UTC0", {2015, 4, 18, 3, 4, 5}},
        {"JST-9", {2015, 4, 18, 12, 4, 5}},
        {"EST5", {2015, 4, 17, 22, 4, 5}},  // the day before
    };
    for (const Case& c : cases) {
        LocalZone zone(c.tz);
        util::LocalStamp s;
        ASSERT_TRUE(util::FileWriteTime("stamp\\SHIP.dat", s)) << c.tz;  // game path, any letter case
        EXPECT_EQ(std::vector<int>({s.year, s.month, s.day, s.hour, s.minute, s.second}),
                  std::vector<int>({c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                    c.expected.minute, c.expected.second}))
            << c.tz;
    }
    // On failure the caller's stamp must keep its contents, which the odd year makes visible.
    util::LocalStamp untouched;
    untouched.year = 7;
    EXPECT_FALSE(util::FileWriteTime("Stamp\\missing.dat", untouched));
    EXPECT_EQ(untouched.year, 7);
}

}  // namespace
