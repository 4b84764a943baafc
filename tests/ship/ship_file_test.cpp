// Reading and writing ship files: round trips, both file modes, sealed files, header rules and
// damaged files.
#include "ship/ship_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "app/build_config.h"
#include "kit/headless/headless_backend.h"
#include "ship/scramble.h"
#include "ship_fixture.h"
#include "support/script.h"
#include "util/path.h"

namespace {

using zvtest::CellIndex;
using zvtest::Header;
using zvtest::RawCell;
using zvtest::RawGrid;
using zvtest::ShipGame;

using zvtest::U8;

// The leading CR LF closes the grid. The name, the note, the kind line (0 here) and the mod tag
// follow, one line each.
std::string Tail(const std::string& name = "Kongo", const std::string& note = "note", const std::string& tag = "Data") {
    return "\r\n" + name + "\r\n" + note + "\r\n0\r\n" + tag + "\r\n";
}

// Every call fills the same static object, so a returned reference shows the latest parse only.
// Finish checking one result before parsing again, and copy whatever has to outlive the next call.
zv::ShipFileData& Parse(const std::string& bytes, const char* mark, int& code) {
    static auto data = std::make_unique<zv::ShipFileData>();
    code = zv::ParseShipFile(bytes, mark, zvtest::kFixtureBlocks, *data);
    return *data;
}

TEST(ShipFile, WriteThenReadKeepsCellsTurnsNameAndNote) {
    ShipGame s;
    s.Put(0, 0, 0, zvtest::kHull);
    // The blocks cover the first cell, the very last one (15, 15, 15) and places between. The
    // bridge gets three different turns, one of them negative, so swapped axes or a lost sign
    // would show.
    s.Put(3, 1, 15, zvtest::kGun, 1.5707964f);
    s.Put(15, 15, 15, zvtest::kEngine, 3.1415927f);
    s.working().cells[7][2][9] = {1, zvtest::kBridge, {0.25f, -4.712389f, 2.0f}};
    std::strcpy(s.working().name, "大和");
    zv::BattleShip& ship = s.Build(0);
    // The percent signs must reach the file as they are. If the note were ever used as a format
    // string, %s and %d would be expanded or read stray arguments.
    std::strcpy(ship.designNote, "100% 手作り %s %d");

    ASSERT_TRUE(util::MakeDirectory("Data") && util::MakeDirectory("Data\\Ship"));
    ASSERT_EQ(zv::WriteShipFile(s.g(), "Data\\Ship\\Yamato.dat", 0), 0);
    const std::string bytes = s.hg.dir.Read("Data/Ship/Yamato.dat");
    const std::string head = "zvShip,cVer:2015041803,fVer:10\r\nbNum:16\r\n";
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    // The grid has a fixed size whatever the ship holds: 16 x 16 x 16 cells of 20 bytes make
    // 81920. The lines around it are counted in bytes, not characters, which matters for the
    // Japanese text.
    ASSERT_EQ(bytes.size(), head.size() + 81920 + std::strlen("\r\n大和\r\n100% 手作り %s %d\r\n0\r\nData\r\n"));
    // The gun's record, field by field, little-endian.
    const std::size_t at = head.size() + 20 * CellIndex(3, 1, 15);
    EXPECT_EQ(bytes.substr(at, 8), std::string("\x01\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(bytes.substr(at + 12, 4), std::string("\xdb\x0f\xc9\x3f", 4));  // pi / 2

    // Reading into slot 2 leaves the ship in slot 0 untouched, so the two can be compared cell by
    // cell.
    ASSERT_EQ(zv::ReadShipFile(s.g(), nullptr, 2, "Data\\Ship\\Yamato.dat", 0, 0, 0, 0), 0);
    const zv::BattleShip& back = s.g().ships[2];
    EXPECT_STREQ(back.name, "大和");
    EXPECT_STREQ(back.designNote, "100% 手作り %s %d");
    EXPECT_EQ(back.liveBlocks, 4);
    for (int l = 0; l < 16; ++l)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const zv::ShipCell& a = ship.cells[l][r][c];
                const zv::ShipCell& b = back.cells[l][r][c];
                ASSERT_EQ(a.present, b.present) << l << "," << r << "," << c;
                ASSERT_EQ(a.blockType, b.blockType);
                for (int k = 0; k < 3; ++k) ASSERT_EQ(a.rotation[k], b.rotation[k]);
            }
    EXPECT_STREQ(s.g().ships.lastModTag, "Data");

    // Written again, the file is the same byte for byte.
    ASSERT_EQ(zv::WriteShipFile(s.g(), "Data\\Ship\\Again.dat", 2), 0);
    EXPECT_EQ(s.hg.dir.Read("Data/Ship/Again.dat"), bytes);
}

// Record bytes that hold a CR LF pair: type 1 and a turn whose float bytes are 0D 0A 00 00.
RawCell CrLfCell() {
    RawCell c;
    c.present = 1;
    c.type = zvtest::kGun;
    // As a float this is a tiny but finite number, so it is not replaced by zero the way a NaN or
    // an infinity is, and it can be compared exactly.
    const std::uint32_t bits = 0x00000A0D;
    std::memcpy(&c.rot[1], &bits, 4);
    return c;
}

TEST(ShipFile, GridWithCrLfBytesReadsInBinaryMode) {
    // In text mode the CR LF inside the grid would shrink to a single LF and pull every later byte
    // forward by one. The high cVer makes the parser start in binary mode, which keeps the pair.
    const std::string bytes = Header(2015041803) + RawGrid({{CellIndex(1, 2, 3), CrLfCell()}}) + Tail();
    int code = 0;
    zv::ShipFileData& d = Parse(bytes, nullptr, code);
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(d.textMode);
    EXPECT_EQ(d.cells[1][2][3].blockType, zvtest::kGun);
    EXPECT_EQ(d.cells[1][2][3].rotation[1], CrLfCell().rot[1]);
    EXPECT_STREQ(d.name, "Kongo");
    EXPECT_STREQ(d.modTag, "Data");
}

TEST(ShipFile, OldFileReadsInTextModeFirst) {
    // An old file written in text mode: the LF inside the grid went to disk as CR LF.
    RawCell c;
    c.present = 1;
    c.type = zvtest::kGun;
    const std::uint32_t bits = 0x3F800A00;  // a float whose bytes hold a lone LF
    std::memcpy(&c.rot[2], &bits, 4);
    std::string grid = RawGrid({{CellIndex(0, 0, 5), c}});
    std::string onDisk;
    // The CR put before the lone LF makes the grid 81921 bytes long on disk. Text mode folds the
    // pair back to one byte, while a binary read would find everything after it shifted by one.
    for (char ch : grid) {
        if (ch == '\n') onDisk.push_back('\r');
        onDisk.push_back(ch);
    }
    int code = 0;
    zv::ShipFileData& d = Parse(Header(50) + onDisk + Tail(), nullptr, code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(d.textMode);
    EXPECT_EQ(d.cells[0][0][5].present, 1);
    EXPECT_EQ(d.cells[0][0][5].rotation[2], c.rot[2]);
    EXPECT_STREQ(d.name, "Kongo");
}

TEST(ShipFile, ShortTextReadFallsBackToBinary) {
    // cVer 50 asks for text mode first; the CR LF pair makes that grid one byte short, so the
    // second attempt in binary mode reads it whole.
    const std::string bytes = Header(50) + RawGrid({{CellIndex(4, 4, 4), CrLfCell()}});
    int code = 0;
    zv::ShipFileData& d = Parse(bytes, nullptr, code);
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(d.textMode);
    EXPECT_EQ(d.cells[4][4][4].blockType, zvtest::kGun);
    // A missing tail is no error: the name just comes out empty.
    EXPECT_EQ(d.name[0], '\0');
}

TEST(ShipFile, TruncatedGridFailsInBothModes) {
    for (int cVer : {50, 2015041803}) {
        const std::string full = Header(cVer) + RawGrid({{0, RawCell{1, 0, {}}}});
        // The three cuts leave no grid at all, one byte less than a single 20-byte record, and one
        // byte less than the whole grid. A partly filled grid is never accepted, however little is
        // missing.
        for (std::size_t cut : {Header(cVer).size(), Header(cVer).size() + 19, full.size() - 1}) {
            int code = 0;
            Parse(full.substr(0, cut), nullptr, code);
            EXPECT_EQ(code, zv::ShipShortGrid) << cVer << " cut " << cut;
        }
    }
}

TEST(ShipFile, UnknownBlocksAndOddPresenceReadAsEmpty) {
    // Parse passes kFixtureBlocks as the number of known block types, so the first record's type
    // is one past the last valid one and the second's is negative. The third has a known type but
    // a presence of 2, and only 1 counts as present. The fourth is good and must survive its bad
    // neighbours.
    const std::string bytes = Header(2015041803) +
                              RawGrid({{0, RawCell{1, zvtest::kFixtureBlocks, {}}},
                                       {1, RawCell{1, -7, {}}},
                                       {2, RawCell{2, zvtest::kHull, {}}},
                                       {3, RawCell{1, zvtest::kHull, {}}}}) +
                              Tail();
    int code = 0;
    zv::ShipFileData& d = Parse(bytes, nullptr, code);
    ASSERT_EQ(code, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d.cells[0][0][c].present, 0) << c;
        // A rejected cell gets type -1 as well as presence 0, so no unknown type number is left
        // behind in the grid.
        EXPECT_EQ(d.cells[0][0][c].blockType, -1) << c;
    }
    EXPECT_EQ(d.cells[0][0][3].present, 1);
    EXPECT_EQ(d.cells[0][0][3].blockType, zvtest::kHull);
}

TEST(ShipFile, GarbledTurnsReadAsZero) {
    RawCell c{1, zvtest::kHull, {}};
    // These are the bit patterns of a NaN and of positive infinity. A NaN equals nothing, itself
    // included, so the comparison with 0 below passes only if the value was really replaced.
    const std::uint32_t nan = 0x7FC00000, inf = 0x7F800000;
    std::memcpy(&c.rot[0], &nan, 4);
    std::memcpy(&c.rot[1], &inf, 4);
    int code = 0;
    zv::ShipFileData& d = Parse(Header(2015041803) + RawGrid({{0, c}}) + Tail(), nullptr, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(d.cells[0][0][0].rotation[0], 0.0f);
    EXPECT_EQ(d.cells[0][0][0].rotation[1], 0.0f);
}

TEST(ShipFile, HeaderRules) {
    // Only the first line varies between the cases, so every failure comes from the header. The
    // tag is looked for in the first non-empty field, by containment and with case respected. With
    // no mark or the maker mark a bad header gives ShipBadHeader; any other mark skips that look,
    // and a later one reports ShipBadHeaderAgain.
    const std::string rest = "bNum:16\r\n" + RawGrid({}) + Tail();
    struct Case {
        const char* what;
        std::string line1;
        const char* mark;
        int expected;
    } cases[] = {
        {"plain", "zvShip,cVer:2015041803,fVer:10\r\n", nullptr, 0},
        {"empty fields before the tag are skipped", ",,zvShip,cVer:2015041803\r\n", nullptr, 0},
        {"the tag only has to be contained", "MyzvShipX,cVer:2015041803\r\n", nullptr, 0},
        {"the tag without a comma", "zvShip\r\n", nullptr, 0},
        {"another tag", "zvSea,cVer:2015041803\r\n", nullptr, zv::ShipBadHeader},
        {"the tag in the second field", "Ship,zvShip,cVer:1\r\n", nullptr, zv::ShipBadHeader},
        {"lower case", "zvship,cVer:2015041803\r\n", nullptr, zv::ShipBadHeader},
        {"maker mark still wants the tag", "zvSea,cVer:2015041803\r\n", zv::build::MakerMark, zv::ShipBadHeader},
        {"another mark skips the first look", "zvSea,cVer:2015041803\r\n", "abcdef", zv::ShipBadHeaderAgain},
        {"another mark with a good header", "zvShip,cVer:2015041803\r\n", "abcdef", 0},
        {"a longer mark is another mark", "zvSea\r\n", "ZvMarkZ", zv::ShipBadHeaderAgain},
        {"empty file", "", nullptr, zv::ShipBadHeader},
    };
    for (const Case& c : cases) {
        int code = 0;
        // An empty first line stands for a file of zero bytes, so the rest is left off as well.
        Parse(c.line1.empty() ? std::string() : c.line1 + rest, c.mark, code);
        EXPECT_EQ(code, c.expected) << c.what;
    }
}

TEST(ShipFile, VersionPicksTheFirstMode) {
    // This grid reads whole in either mode, so no fallback happens and textMode shows which mode
    // was tried first. The border lies between 89 (text) and 90 (binary), and a header without
    // cVer counts as old.
    const std::string rest = "bNum:16\r\n" + RawGrid({}) + Tail();
    struct Case {
        const char* line1;
        bool text;
    } cases[] = {{"zvShip,cVer:50,fVer:10\r\n", true},
                 {"zvShip,cVer:89,fVer:10\r\n", true},
                 {"zvShip,cVer:90,fVer:10\r\n", false},
                 {"zvShip,cVer:2015041803,fVer:10\r\n", false},
                 {"zvShip\r\n", true}};
    for (const Case& c : cases) {
        int code = 0;
        zv::ShipFileData& d = Parse(c.line1 + rest, nullptr, code);
        ASSERT_EQ(code, 0) << c.line1;
        EXPECT_EQ(d.textMode, c.text) << c.line1;
    }
}

TEST(ShipFile, ModTagIsTheLastNonEmptyLine) {
    // The tag is searched for only after the name and note, so a tail holding just a name gives an
    // empty tag, not "A". Blank lines at the end are passed over. The long name is cut to 31
    // bytes, and the lines after it still land in their own fields.
    const std::string head = Header(2015041803) + RawGrid({});
    struct Case {
        std::string tail;
        const char* name;
        const char* note;
        const char* tag;
    } cases[] = {
        {"\r\nA\r\nB\r\n0\r\nMod1\r\n", "A", "B", "Mod1"},
        {"\r\nA\r\nB\r\n\r\n0\r\nMod1\r\n\r\n", "A", "B", "Mod1"},  // an older file's extra line
        {"\r\nA\r\nB\r\n2\r\n", "A", "B", "2"},                     // no tag: the kind line is the last
        {"\r\nA\r\n", "A", "", ""},
        {"", "", "", ""},
        {"\r\nA very long ship name that does not fit\r\nB\r\n0\r\nM\r\n", "A very long ship name that does", "B", "M"},
    };
    for (const Case& c : cases) {
        int code = 0;
        zv::ShipFileData& d = Parse(head + c.tail, nullptr, code);
        ASSERT_EQ(code, 0) << c.tail;
        EXPECT_STREQ(d.name, c.name);
        EXPECT_STREQ(d.designNote, c.note);
        EXPECT_STREQ(d.modTag, c.tag);
    }
}

// A sealed copy of a plain file: line 1 replaced, the rest scrambled behind an extra line end.
std::string Seal(const std::string& plain) {
    const std::size_t end = plain.find('\n') + 1;
    std::string rest = "\r\n" + plain.substr(end);
    int pos = 0;
    zv::Descramble(rest.data(), pos, rest.size());
    // The new first field still contains "zvShip", which is why a sealed file passes the header
    // check even without the mark.
    return "zvShipE,cVer:2015041803,fVer:10\r\n" + rest;
}

TEST(ShipFile, SealedFileOpensWithTheMakerMark) {
    std::vector<std::pair<int, RawCell>> cells;
    // Type 10 would put a lone LF into the grid, which the unsealing turns into CR LF: left out.
    for (int i = 0; i < 40; ++i) cells.push_back({i * 97, RawCell{1, i % 10, {0.0f, 1.5f, 0.0f}}});
    const std::string plain = Header(2015041803) + RawGrid(cells) + Tail("秘密艦", "封印");
    const std::string sealed = Seal(plain);
    ASSERT_NE(sealed.substr(40), plain.substr(40));

    int code = 0;
    zv::ShipFileData& d = Parse(sealed, zv::build::MakerMark, code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(d.sealed);
    EXPECT_STREQ(d.name, "秘密艦");
    EXPECT_STREQ(d.designNote, "封印");
    int blocks = 0;
    for (auto& [index, cell] : cells) {
        // This undoes the flat cell index: 97 becomes layer 0, row 6, column 1, since 97 / 16 is 6
        // with 1 left over.
        const zv::DesignCell& got = d.cells[index / 256][index / 16 % 16][index % 16];
        blocks += got.present;
        EXPECT_EQ(got.blockType, cell.type) << index;
        EXPECT_EQ(got.rotation[1], 1.5f);
    }
    EXPECT_EQ(blocks, 40);

    // Without the mark (or with another) the header passes but the grid is read as it is: noise.
    for (const char* mark : {static_cast<const char*>(nullptr), "abcdef"}) {
        // n is the same object as d, so the results of the marked parse are gone from here on.
        zv::ShipFileData& n = Parse(sealed, mark, code);
        // Scrambling keeps the length, so the grid is still complete and the parse reports
        // success. The code alone can't tell a sealed file read without its mark from a good one.
        ASSERT_EQ(code, 0);
        EXPECT_FALSE(n.sealed);
        EXPECT_STRNE(n.name, "秘密艦");
        int same = 0;
        for (auto& [index, cell] : cells) {
            const zv::DesignCell& got = n.cells[index / 256][index / 16 % 16][index % 16];
            same += got.present == 1 && got.blockType == cell.type;
        }
        // Noise may match a block by chance, so the test only requires that not all 40 survive.
        EXPECT_LT(same, 40);
    }
}

TEST(ShipFile, BadInputGivesItsCodeAndNeverCrashes) {
    ShipGame s;
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    s.hg.dir.Write("garbage.dat", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // The header comes on top of ShipFileMaxBytes, so the file is over the limit and is refused as
    // if it could not be opened.
    s.hg.dir.Write("big.dat", Header(2015041803) + std::string(zv::ShipFileMaxBytes, 'x'));
    s.hg.dir.Write("short.dat", Header(2015041803) + std::string(100, '\0'));
    struct Case {
        const char* path;
        int expected;
    } cases[] = {
        {"missing.dat", zv::ShipCannotOpen},
        {"..\\outside.dat", zv::ShipCannotOpen},
        {"garbage.dat", zv::ShipBadHeader},
        {"big.dat", zv::ShipCannotOpen},
        {"short.dat", zv::ShipShortGrid},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::ReadShipFile(s.g(), nullptr, 3, c.path, 0, 0, 0, 0), c.expected) << c.path;
    // short.dat exists and gives ShipShortGrid in a valid slot, so ShipCannotOpen here must come
    // from the slot number, which is checked before the file's content.
    EXPECT_EQ(zv::ReadShipFile(s.g(), nullptr, 41, "short.dat", 0, 0, 0, 0), zv::ShipCannotOpen);
    EXPECT_EQ(zv::ReadShipFile(s.g(), nullptr, -1, "short.dat", 0, 0, 0, 0), zv::ShipCannotOpen);
    EXPECT_EQ(s.g().ships[3].liveBlocks, 0);

    // Random damage to a good file: any result, never a crash, and only the documented codes.
    const std::string good = Header(2015041803) + RawGrid({{5, RawCell{1, 1, {}}}}) + Tail();
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 50);
        for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        // About half the files are also cut, to any length from 0 to one byte less than before.
        // Damage and missing data are thus tried together, with and without the maker mark.
        if (rng() % 2) bytes.resize(rng() % bytes.size());
        int code = 0;
        Parse(bytes, rng() % 2 ? zv::build::MakerMark : nullptr, code);
        EXPECT_TRUE(code == 0 || code == -1 || code == -3 || code == -4) << code;
    }
}

TEST(ShipFile, ForeignModNotice) {
    struct Case {
        const char* tag;
        int warn;
        bool shown;
    } cases[] = {{"OtherMod", 1, true}, {"OtherMod", 0, false}, {"Data", 1, false}, {"", 1, false}};
    for (const Case& c : cases) {
        // The notice waits for a key, so the script presses and releases RETURN to close it. In
        // the cases without a notice the script has no part to play.
        ShipGame s("50 key RETURN down\n51 key RETURN up\n");
        // For an empty tag the kind line is left out too. The tag is the last non-empty line after
        // the note, so a remaining "0" would itself be taken for the tag.
        const std::string tail = c.tag[0] ? std::string("\r\nA\r\nB\r\n0\r\n") + c.tag + "\r\n" : "\r\nA\r\nB\r\n";
        s.hg.dir.Write("s.dat", Header(2015041803) + RawGrid({}) + tail);
        auto& backend = static_cast<kit::HeadlessBackend&>(s.hg.kit().GetBackend());
        // Recording has to be on before the read, because the notice is drawn and closed inside
        // that call.
        backend.recordDraws = true;
        const auto before = s.hg.kit().FrameCount();
        ASSERT_EQ(zv::ReadShipFile(s.g(), nullptr, 0, "s.dat", c.warn, 0, 0, 0), 0);
        // Frames pass during the read only if the notice ran its own loop, so a grown frame count
        // means it was shown.
        EXPECT_EQ(s.hg.kit().FrameCount() > before, c.shown) << c.tag << " " << c.warn;
        // The tag is remembered whether or not a warning was asked for or shown.
        EXPECT_STREQ(s.g().ships.lastModTag, c.tag);
        // The notice names the tag and says, line by line, that the ship may differ here.
        std::set<std::string> drawn;
        for (const auto& op : backend.drawLog)
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String) drawn.insert(op.text);
        const std::string lines[] = {"[" + std::string(c.tag) + "]" + U8(u8"で"), U8(u8"造船されています。"),
                                     U8(u8"性能や一部ブロック等が異なります。")};
        // The check works both ways: each line must be drawn when the notice is due and must be
        // absent otherwise.
        for (const std::string& line : lines) EXPECT_EQ(drawn.count(line) == 1, c.shown) << line;
    }
}

TEST(ShipFile, FailedReadLeavesTheSlotEmpty) {
    ShipGame s;
    s.Put(1, 1, 1, zvtest::kHull);
    s.Build(4);
    ASSERT_EQ(s.g().ships[4].liveBlocks, 1);
    // substr applies to the grid alone, so the header stays whole and 500 bytes, or 25 records,
    // follow it. The read therefore gets past the header and fails in the grid, by which time the
    // old ship has to be gone from the slot.
    s.hg.dir.Write("short.dat", Header(2015041803) + RawGrid({{0, RawCell{1, 0, {}}}}).substr(0, 500));
    EXPECT_EQ(zv::ReadShipFile(s.g(), nullptr, 4, "short.dat", 0, 0, 0, 0), zv::ShipShortGrid);
    EXPECT_EQ(s.g().ships[4].liveBlocks, 0);
    EXPECT_EQ(s.g().ships[4].cells[1][1][1].present, 0);
    // An unqualified header leaves the slot as it was.
    s.Build(4);
    s.hg.dir.Write("sea.dat", "zvSea,1\r\n");
    // The header is judged before the slot is cleared. A caller can offer a file of another kind
    // without losing the ship already there.
    EXPECT_EQ(zv::ReadShipFile(s.g(), nullptr, 4, "sea.dat", 0, 0, 0, 0), zv::ShipBadHeader);
    EXPECT_EQ(s.g().ships[4].liveBlocks, 1);
}

TEST(ShipFile, LayoutOnlyFillsTheGridWithoutSetUp) {
    ShipGame s;
    s.hg.dir.Write("s.dat", Header(2015041803) +
                                RawGrid({{0, RawCell{1, zvtest::kHull, {}}}, {1, RawCell{1, zvtest::kGun, {}}}}) + Tail());
    // Compared with the other reads, the second and fourth of the trailing flags are set here,
    // which fills the cells but skips the set-up.
    ASSERT_EQ(zv::ReadShipFile(s.g(), nullptr, 5, "s.dat", 0, 1, 0, 1), 0);
    const zv::BattleShip& ship = s.g().ships[5];
    EXPECT_EQ(ship.cells[0][0][1].present, 1);
    EXPECT_EQ(ship.cells[0][0][1].blockType, zvtest::kGun);
    // Live blocks and weight stay at zero, although the block list and the line counts below are
    // filled. Code that uses a ship loaded this way must not rely on the first two.
    EXPECT_EQ(ship.liveBlocks, 0);
    EXPECT_EQ(ship.weight, 0.0f);
    EXPECT_EQ(ship.blockListCount, 2);
    EXPECT_EQ(ship.lineBlockCount[0][1], 1);
}

TEST(ShipFile, WakeFollowsTheSettingAndTheKind) {
    struct Case {
        int zizido;
        int commandBlock;
        int wake;
    } cases[] = {{1, zvtest::kBridge, 1}, {0, zvtest::kBridge, 0}, {1, zvtest::kCockpit, 0}};
    // The wake needs both the setting and a fitting command block: a bridge leaves one only with
    // Zizido on, and a cockpit leaves none even then.
    for (const Case& c : cases) {
        ShipGame s;
        // The setting has to be in place before the read, which is when leavesWake is decided.
        s.g().settings.Zizido = c.zizido;
        s.hg.dir.Write("s.dat", Header(2015041803) + RawGrid({{0, RawCell{1, c.commandBlock, {}}}}) + Tail());
        ASSERT_EQ(zv::ReadShipFile(s.g(), nullptr, 1, "s.dat", 0, 0, 0, 0), 0);
        EXPECT_EQ(s.g().ships[1].leavesWake, c.wake) << c.zizido << " " << c.commandBlock;
    }
}

TEST(ShipFile, WriteFailureIsReported) {
    ShipGame s;
    // A plain file now occupies the folder's name, so x.dat can't be created beneath it and the
    // write has to fail.
    s.hg.dir.Write("Data/Ship", "a file where a folder should be");
    EXPECT_EQ(zv::WriteShipFile(s.g(), "Data\\Ship\\x.dat", 0), -1);
    // A slot number out of range gives the same -1 as a failed write, so the caller can't tell the
    // two apart.
    EXPECT_EQ(zv::WriteShipFile(s.g(), "x.dat", 41), -1);
}

}  // namespace
