// The board list reader and the request files the boards upload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/board_list.h"

namespace {

using Lines = std::vector<std::string>;

// Each @Title line opens an article, so the junk line ahead of the first one belongs to nothing
// and is dropped. The second and third articles end their lines in a bare LF, the first in CR LF,
// and neither may leave a byte in the values.
TEST(BoardList, ReadsArticlesTheirPostersAndTheAnnouncedBodyLines) {
    // @cnt gives the index of the last body line, not the number of lines: 1 announces two lines,
    // so the third is skipped, and 9 announces ten.
    const std::string list =
        "junk before the first article\r\n"
        "@Title,2026/12/01 10:00,-,12,港の噂, 続き\r\n"
        "@User,Kaze\r\n"
        "@cnt,1\r\n"
        "一行目\r\n"
        "二行目\r\n"
        "not announced: ignored\r\n"
        "@Title,2026/12/02 11:30,ship.png,13,絵\n"
        "@User,Umi\n"
        "@cnt,9,ship.png\n"
        "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"
        "@Title,t,s,-4,no body\n"
        "@cnt,-3\n"
        "stray line\n";
    const std::vector<zv::BoardArticle> a = zv::ParseBoardList(list);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].time, "2026/12/01 10:00");
    EXPECT_EQ(a[0].second, "-");
    EXPECT_EQ(a[0].number, 12);
    EXPECT_EQ(a[0].title, "港の噂, 続き") << "the title is the rest of its line, commas and all";
    EXPECT_EQ(a[0].poster, "Kaze");
    EXPECT_EQ(a[0].body, (Lines{"一行目", "二行目"}));
    EXPECT_EQ(a[1].second, "ship.png");
    EXPECT_EQ(a[1].imageName, "ship.png");
    EXPECT_EQ(a[1].body, (Lines{"1", "2", "3", "4", "5", "6", "7"})) << "ten announced, the first seven kept";
    EXPECT_EQ(a[2].number, -4);
    EXPECT_TRUE(a[2].body.empty()) << "a negative count announces nothing";
}

TEST(BoardList, ValuesLongerThanTheirFieldsAreCutWithoutSplittingACharacter) {
    const std::string wide(100, 'w');
    std::string kanji;
    // Narrow literals hold the game's own text encoding, CP932, where each of these characters
    // takes two bytes.
    for (int i = 0; i < 40; ++i) kanji += "艦";  // 80 bytes
    // With @cnt,0 a single body line is announced, here 200 bytes long and cut to 127. The title
    // comes to 1 + 38 * 2 = 77 bytes, because a 39th character would need 79.
    const std::vector<zv::BoardArticle> a = zv::ParseBoardList("@Title," + wide + "," + wide + ",1,a" + kanji +
                                                               "\n@User," + kanji + "\n@cnt,0\n" + wide + wide + "\n");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].time.size(), 63u);
    EXPECT_EQ(a[0].second.size(), 31u);
    EXPECT_EQ(a[0].title.size(), 77u) << "one byte of 'a' and 38 whole characters";
    EXPECT_EQ(a[0].poster.size(), 62u) << "31 whole characters: the 32nd would split";
    ASSERT_EQ(a[0].body.size(), 1u);
    EXPECT_EQ(a[0].body[0].size(), 127u);
}

TEST(BoardList, NothingToReadGivesNoArticles) {
    // @User and @cnt open no article by themselves, so without a preceding @Title even a complete
    // body yields nothing. A misspelt tag counts as plain text.
    for (const char* text : {"", "\r\n\r\n", "@User,x\n@cnt,3\nbody\n", "@Titl,no\n"}) {
        EXPECT_TRUE(zv::ParseBoardList(text).empty()) << text;
    }
}

TEST(BoardList, RequestFiles) {
    // The gap of empty lines checks that they are sent as bare line ends, so that "f" stays the
    // sixth line.
    const Lines body = {"a", "b", "", "", "", "f"};
    const struct {
        int kind;
        const char* title;
        const char* poster;
        Lines lines;
        std::string bytes;
    } cases[] = {
        {zv::BoardNewText, "題", "Kaze", body, "0\r\n題\r\nKaze\r\na\r\nb\r\n\r\n\r\n\r\nf\r\n"},
        {zv::BoardNewImage, "絵", "Kaze", body, "2\r\n絵\r\nKaze\r\na\r\nb\r\n\r\n\r\n\r\nf\r\n"},
        {zv::BoardDelete, "題", "Kaze", {"12"}, "5\r\n題\r\nKaze\r\n12"},
        {zv::BoardSearchText, "", "Umi", {""}, "100\r\n\r\nUmi\r\n"},
        {zv::BoardSearchImage, "港", "", {"霧"}, "101\r\n港\r\n\r\n霧"},
    };
    // The new-article kinds end each body line with CR LF, the last included, while the delete and
    // search kinds leave their one line unterminated. An empty title or poster still takes up its
    // line, since the fields are told apart by position.
    for (const auto& c : cases) {
        EXPECT_EQ(zv::BoardRequest(c.kind, c.title, c.poster, c.lines), c.bytes) << c.kind;
    }
}

TEST(BoardList, TheBodyGoesOutAsSixLines) {
    std::string full;
    // 114 characters of two bytes make 228 bytes, exactly six lines of 38.
    for (int i = 0; i < 114; ++i) full += "波";
    // In the straddling case, 'x' plus 18 whole characters fills 37 bytes. The 19th would end at
    // byte 39, so it opens the second line, and the total is 37 + 5 * 38 = 227.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"short", "hello", {5, 0, 0, 0, 0, 0}},
        {"half-width, full", std::string(228, 'x'), {38, 38, 38, 38, 38, 38}},
        {"full-width, full", full, {38, 38, 38, 38, 38, 38}},
        {"a character straddling each share moves to the next line", "x" + full.substr(0, 226), {37, 38, 38, 38, 38, 38}},
        {"longer than the input allows", std::string(300, 'y'), {38, 38, 38, 38, 38, 38}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = zv::SplitBoardBody(c.body);
        ASSERT_EQ(lines.size(), 6u);
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].size(), c.sizes[i]) << i;
            joined += lines[i];
        }
        // Joining the lines proves that no byte is lost or doubled at a cut. Past 228 bytes the
        // rest is dropped: 72 of the 300.
        EXPECT_EQ(joined, c.body.substr(0, 228));
    }
}

}  // namespace
