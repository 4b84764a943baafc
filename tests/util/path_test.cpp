// Game paths onto the disk, safe-path checks, atomic writes, listings and the line reader.
#include "util/path.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "utf8_names.h"

namespace {

using zvtest::U8;

// Checks how game paths, written in CP932 with backslashes and any letter case, reach UTF-8 files
// on disk. The tests put files down by disk path in a temporary working folder, act on them
// through game paths, and read the disk again to see which file was really touched. Later tests
// cover path checks, whole-file reads and writes, folder listings and a line reader with a byte
// limit.
class PathTest : public testing::Test {
protected:
    zvtest::TempDir dir_;
};

// Uses EXPECT_TRUE because the ASSERT macros only work in functions that return void. A failed
// read is therefore reported, and the caller still gets a string to compare.
std::string ReadGame(std::string_view gamePath) {
    std::string out;
    EXPECT_TRUE(util::ReadWholeFile(gamePath, out)) << gamePath;
    return out;
}

// ".." is refused only as a whole component, so "..a" and "b.." pass, and doubled separators do
// not hide it. A colon is refused anywhere, with or without a separator after it.
TEST(IsSafeGamePath, AcceptsRelativePathsAndRejectsEscapes) {
    struct Case {
        // A std::string and not a char pointer, so that the case with a NUL keeps all three bytes.
        std::string path;
        bool safe;
    } const cases[] = {
        {"Media\\Img\\Menu\\Bar.png", true},
        {"a", true},
        {"Data/SCR/x.txt", true},
        {"表\\ソ.txt", true},
        {"表..\\x", true},  // 95 5C 2E 2E: the 5C is 表's trail, so there is no ".." component
        {"..a\\b..", true},
        {".\\a", true},
        {"", false},
        {"\\a", false},
        {"/a", false},
        {"C:\\a", false},
        {"C:a", false},
        {"a:b", false},
        {"..", false},
        {"a\\..\\b", false},
        {"a/../b", false},
        {"a\\..", false},
        {std::string("a\0b", 3), false},
        {".", false},    // names the game folder itself
        {".\\", false},
        {"a\\\\..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(util::IsSafeGamePath(c.path), c.safe) << c.path;
}

TEST(JoinPath, AddsOneSeparator) {
    EXPECT_EQ(util::JoinPath("a", "b"), "a\\b");
    // An empty first part adds no separator, since "\b" would no longer be a relative path.
    EXPECT_EQ(util::JoinPath("", "b"), "b");
    EXPECT_EQ(util::JoinPath("a\\", "b"), "a\\b");
    EXPECT_EQ(util::JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(util::JoinPath("表", "b"), "表\\b");  // 表 ends in 5C but is not a separator
}

// Each component found on disk takes the disk's spelling, while doubled separators and "."
// components vanish. In "Media\Img\New\x.txt" the first two are matched and the rest stays as
// given, so a new file lands in the existing folder.
TEST_F(PathTest, DiskPathMatchesComponentsIgnoringCase) {
    dir_.Write("Media/IMG/menu/Bar.png", "png!");
    EXPECT_EQ(util::DiskPath("Media\\Img\\Menu\\bar.png"), "Media/IMG/menu/Bar.png");
    EXPECT_EQ(util::DiskPath("media/img\\\\.\\MENU/BAR.PNG"), "Media/IMG/menu/Bar.png");
    EXPECT_EQ(util::DiskPath("Media\\Img\\New\\x.txt"), "Media/IMG/New/x.txt");  // missing: kept as written
    EXPECT_EQ(util::DiskPath(""), ".");
    EXPECT_EQ(util::DiskPath(".\\"), ".");
    EXPECT_EQ(ReadGame("Media\\Img\\Menu\\bar.png"), "png!");
    EXPECT_TRUE(util::FileExists("MEDIA\\img\\menu\\bar.PNG"));
    EXPECT_FALSE(util::FileExists("Media\\Img\\Menu"));
    EXPECT_TRUE(util::DirectoryExists("media\\img\\MENU"));
    EXPECT_FALSE(util::DirectoryExists("Media\\Img\\Menu\\bar.png"));
}

// Needs a disk that tells letter case apart, otherwise the second write would replace the first
// file.
TEST_F(PathTest, DiskPathPrefersTheExactName) {
    dir_.Write("a.txt", "lower");
    dir_.Write("A.txt", "upper");
    EXPECT_EQ(ReadGame("a.txt"), "lower");
    EXPECT_EQ(ReadGame("A.txt"), "upper");
}

// Paths are split by character, not by byte. "表\ソ.txt" holds three 5C bytes, and only the middle
// one is a separator; the others are trail bytes. Letter case is still ignored for the ASCII part
// of a Japanese name, as in "教本s.txt".
TEST_F(PathTest, JapaneseNamesGoThroughUtf8OnDisk) {
    dir_.Write(U8(u8"Data/SCR/教本S.txt"), "lesson");
    dir_.Write(U8(u8"表/ソ.txt"), "trail");
    EXPECT_EQ(util::DiskPath("Data\\SCR\\教本S.txt"), U8(u8"Data/SCR/教本S.txt"));
    EXPECT_EQ(ReadGame("Data\\SCR\\教本S.txt"), "lesson");
    EXPECT_EQ(ReadGame("data\\scr\\教本s.txt"), "lesson");
    EXPECT_EQ(ReadGame("表\\ソ.txt"), "trail");
    ASSERT_TRUE(util::WriteFileAtomic("表\\新.txt", "new"));
    EXPECT_EQ(dir_.Read(U8(u8"表/新.txt")), "new");
}

TEST_F(PathTest, WriteFileAtomicReplacesAndLeavesNoTemporaryFile) {
    dir_.Write("Save/Slot.dat", "old contents");
    const std::string bytes("new\0bytes", 9);
    ASSERT_TRUE(util::WriteFileAtomic("save\\slot.dat", bytes));
    EXPECT_EQ(dir_.Read("Save/Slot.dat"), bytes);
    int count = 0;
    // The folder must hold one entry under its old spelling: a leftover temporary file or a second
    // "slot.dat" would show up here.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "Save")) {
        EXPECT_EQ(entry.path().filename(), "Slot.dat");
        ++count;
    }
    EXPECT_EQ(count, 1);

    ASSERT_TRUE(util::WriteFileAtomic("fresh.txt", ""));
    EXPECT_TRUE(dir_.Exists("fresh.txt"));
}

// Missing folders are not created, so callers have to make them before writing.
TEST_F(PathTest, WriteFileAtomicFailsIntoAMissingFolder) {
    EXPECT_FALSE(util::WriteFileAtomic("NoSuch\\file.txt", "x"));
    EXPECT_FALSE(dir_.Exists("NoSuch"));
}

// The limit is inclusive: 100 bytes pass a limit of 100. One byte too many is a failure that
// empties `out`, not a cut-off read.
TEST_F(PathTest, ReadWholeFileHonoursItsLimit) {
    dir_.Write("big.bin", std::string(100, 'x'));
    std::string out;
    EXPECT_TRUE(util::ReadWholeFile("big.bin", out, 100));
    EXPECT_EQ(out.size(), 100u);
    EXPECT_FALSE(util::ReadWholeFile("big.bin", out, 99));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(util::ReadWholeFile("missing.bin", out));
}

TEST_F(PathTest, MakeRemoveAndRename) {
    // Save does not exist yet, so the parent is made too.
    EXPECT_TRUE(util::MakeDirectory("Save\\Replay"));
    EXPECT_TRUE(util::MakeDirectory("save\\replay"));  // already there
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "Save/Replay"));
    dir_.Write("file.txt", "x");
    EXPECT_FALSE(util::MakeDirectory("file.txt"));

    dir_.Write("Save/a.txt", "a");
    dir_.Write("Save/B.txt", "b");
    // The target is matched to the existing B.txt, so the file keeps that spelling with the new
    // contents.
    EXPECT_TRUE(util::RenameFile("save\\A.TXT", "save\\b.txt"));  // replaces B.txt
    EXPECT_FALSE(dir_.Exists("Save/a.txt"));
    EXPECT_EQ(dir_.Read("Save/B.txt"), "a");
    EXPECT_TRUE(util::RemoveFile("SAVE\\B.TXT"));
    EXPECT_FALSE(dir_.Exists("Save/B.txt"));
    // Removing a missing file reports false, unlike DeleteTree, which reports true.
    EXPECT_FALSE(util::RemoveFile("Save\\B.txt"));
}

// Order is by byte value, with files and folders mixed: 'A' comes before 'b' and 'c', and the
// Japanese name comes last because its lead byte is above the ASCII range. A missing folder or a
// plain file gives an empty list.
TEST_F(PathTest, ListDirectorySortsAndSpeaksCp932) {
    dir_.Write("Ships/b.txt", "");
    dir_.Write("Ships/A", "");
    dir_.Write("Ships/c/inner.txt", "");
    dir_.Write(U8(u8"Ships/教本.txt"), "");
    dir_.Write("Ships/\xF0\x9F\x98\x80.txt", "");  // no CP932 spelling: skipped
    const std::vector<util::DirEntry> entries = util::ListDirectory("ships");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_TRUE(entries[0].isFile);
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[2].name, "c");
    EXPECT_FALSE(entries[2].isFile);
    EXPECT_EQ(entries[3].name, "教本.txt");
    EXPECT_TRUE(util::ListDirectory("NoSuchFolder").empty());
    EXPECT_TRUE(util::ListDirectory("Ships\\b.txt").empty());
}

class LineReaderTest : public PathTest {
protected:
    std::vector<std::string> ReadAll(std::string_view bytes, std::size_t maxBytes) {
        dir_.Write("lines.txt", bytes);
        std::FILE* file = util::OpenFile("lines.txt", "rb");
        EXPECT_NE(file, nullptr);
        std::vector<std::string> lines;
        if (!file) return lines;
        util::LineReader reader(file);
        // The old text shows that Next clears the line at the end of the file, even when the file
        // is empty.
        std::string line = "stale";
        while (reader.Next(line, maxBytes)) lines.push_back(line);
        EXPECT_TRUE(line.empty());
        // The test opened the file and closes it itself; the reader only borrows it.
        std::fclose(file);
        return lines;
    }
};

// One byte of the limit is held back, so a limit of 5 keeps at most four bytes. In "a表表" that
// leaves room for 1 + 2 bytes, and the next two would make five, so the line is "a表". A limit of 1
// leaves room for none, yet each line still comes back, as an empty string.
TEST_F(LineReaderTest, KeepsLineEndsAndCutsLongLines) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
        std::size_t maxBytes;
        Lines expected;
    } const cases[] = {
        {"one\r\ntwo\nthree", 64, {"one\r\n", "two\n", "three"}},
        {"", 64, {}},
        {"\n\n", 64, {"\n", "\n"}},
        {"abc\n", 5, {"abc\n"}},                    // fits exactly
        {"abcdefgh\nxy\n", 5, {"abcd", "xy\n"}},     // the rest of the long line is skipped
        {"abcdefgh", 5, {"abcd"}},
        {"a表表\nz", 5, {"a表", "z"}},             // 表 would straddle the limit
        {"a表表\n", 4, {"a表"}},
        {"a表表\n", 3, {"a"}},
        {"亜亜\n", 4, {"亜"}},
        {std::string("a\0b\n", 4), 64, {std::string("a\0b\n", 4)}},
        {"ab\ncd\n", 1, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " / " << c.maxBytes);
        EXPECT_EQ(ReadAll(c.bytes, c.maxBytes), c.expected);
    }
}

}  // namespace
