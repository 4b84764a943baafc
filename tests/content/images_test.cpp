// The generated images in the built game folder, loaded the way the game loads them: the split
// images cut into their frames, the effect sequences complete with their numbering, and the
// panels the screens place by fixed coordinates at the sizes those coordinates assume.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "util/cp932.h"

namespace {

// The pixels of an 8-bit RGBA PNG as the media generator writes them; width 0 when the file is
// not one.
struct Pixels {
    // Both stay 0 until ReadPng has decoded the whole picture, so a non-zero w also tells that
    // rgba is filled.
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // Neither accessor checks its range, and after a failed read rgba is empty, so test w before
    // calling them. In an 800 wide image the alpha of (2, 1) is at (800 + 2) * 4 + 3 = 3211.
    int Alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; }
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

// Reads four bytes, highest first, as PNG stores its numbers. Going through unsigned char keeps a
// byte of 0x80 or more from spreading its sign over the higher bits. The caller makes sure that at
// + 4 lies within b.
std::uint32_t Be32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<unsigned char>(b[at + 3]);
}

// Checks the header, joins the compressed data, inflates it in one call and then undoes the row
// filters. Whatever fails on the way returns p with width 0. Chunk checksums are skipped, not
// compared.
Pixels ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Pixels p;
    // 33 bytes are the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum), so the fixed offsets up to 28 used below exist.
    if (b.size() < 33 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return p;
    const int w = static_cast<int>(Be32(b, 16)), h = static_cast<int>(Be32(b, 20));
    // Bytes 24, 25 and 28 are bit depth, colour type (6 is RGBA) and interlacing. The limit of
    // 4096 a side bounds the buffers allocated below before the rest of the file is believed.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || b[24] != 8 || b[25] != 6 || b[28] != 0) return p;
    std::string data;
    // A chunk is length, type, data and checksum: 12 bytes besides its data. The loop condition
    // also keeps the subtraction in the length check from wrapping below zero.
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t len = Be32(b, at);
        if (len > b.size() - at - 12) return p;
        // A PNG may split its one zlib stream over several IDAT chunks at any byte, so the pieces
        // are joined before inflating.
        if (b.compare(at + 4, 4, "IDAT") == 0) data.append(b, at + 8, len);
        at += 12 + len;
    }
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    // Each row is preceded by one byte naming its filter, hence stride + 1.
    std::vector<std::uint8_t> raw(h * (stride + 1));
    uLongf rawSize = raw.size();
    // rawSize goes in as the room available and comes back as the bytes written. A stream that
    // ends early can still return Z_OK, so the size is compared as well.
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        rawSize != raw.size())
        return p;
    p.rgba.assign(stride * h, 0);
    // Rows run top to bottom and bytes left to right because the prediction reads bytes of p.rgba
    // that are already restored.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* line = &raw[y * (stride + 1) + 1];
        std::uint8_t* out = &p.rgba[y * stride];
        const std::uint8_t* up = y > 0 ? &p.rgba[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // The same channel of the pixel to the left (four bytes back), above, and above left.
            // Neighbours outside the picture count as 0.
            const int a = x >= 4 ? out[x - 4] : 0, u = up ? up[x] : 0, c = x >= 4 && up ? up[x - 4] : 0;
            int pred = 0;
            if (filter == 1) pred = a;
            if (filter == 2) pred = u;
            if (filter == 3) pred = (a + u) / 2;
            // The Paeth filter takes the neighbour nearest to a + u - c, ties going to a, then u.
            // With a = 10, u = 20, c = 12 the distances are 8, 2 and 6, so the prediction is 20.
            if (filter == 4) {
                const int pa = std::abs(u - c), pb = std::abs(a - c), pc = std::abs(a + u - 2 * c);
                pred = pa <= pb && pa <= pc ? a : (pb <= pc ? u : c);
            }
            // The sum wraps at 256 as the format requires: 200 + 100 is stored as 44. Filter 0
            // arrives here with a prediction of 0.
            out[x] = static_cast<std::uint8_t>(line[x] + pred);
        }
    }
    // Set last, so that no early return above can hand out a size without its pixels.
    p.w = w;
    p.h = h;
    return p;
}

// The largest alpha on the outline of the rectangle (x, y, w, h).
int EdgeAlpha(const Pixels& p, int x0, int y0, int w, int h) {
    int most = 0;
    // The rectangle must lie within the image. The corners are read by both loops, which does not
    // matter for a maximum.
    for (int x = x0; x < x0 + w; ++x) most = std::max({most, p.Alpha(x, y0), p.Alpha(x, y0 + h - 1)});
    for (int y = y0; y < y0 + h; ++y) most = std::max({most, p.Alpha(x0, y), p.Alpha(x0 + w - 1, y)});
    return most;
}

// Mean alpha (0..255) and mean red and blue weighted by alpha.
struct Look {
    double alpha = 0, red = 0, blue = 0;
};
// Weighting by alpha keeps the colour stored in clear pixels out of the means: one opaque pixel of
// red 200 beside one clear pixel gives red 200 and alpha 127.5.
Look Measure(const Pixels& p) {
    double a = 0, r = 0, b = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const std::uint8_t* px = p.At(x, y);
            a += px[3];
            r += px[0] * px[3];
            b += px[2] * px[3];
        }
    Look l;
    l.alpha = a / (static_cast<double>(p.w) * p.h);
    // A fully clear picture has no colour to average; red and blue stay 0 instead of becoming 0 /
    // 0.
    if (a > 0) {
        l.red = r / a;
        l.blue = b / a;
    }
    return l;
}

// The build can fix the folder with ZV_GAME_DIR. Otherwise it is found from the running program's
// own path, so the directory the test is started from does not matter.
std::filesystem::path GameFolder() {
#ifdef ZV_GAME_DIR
    return ZV_GAME_DIR;
#else
    // The test runs from <build>/tests; the game folder is <build>/game.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
#endif
}

// A headless kit working in the built game folder.
class GameImages : public ::testing::Test {
protected:
    // The tests name images relative to the game folder, so the working directory is changed
    // before the kit is made. If the folder check fails, the test body is skipped but TearDown
    // still runs, with kit_ null and old_ empty.
    void SetUp() override {
        const std::filesystem::path game = GameFolder();
        ASSERT_TRUE(std::filesystem::is_directory(game / "Media" / "Img"))
            << "no generated images in " << game << ": build the media target";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(game);
        kit_ = kit::MakeKit(kit::Backends::Headless);
        kit_->Init(kit::StartOptions{});
    }
    void TearDown() override {
        // The kit goes first, while the working directory is still the game folder.
        kit_.reset();
        if (!old_.empty()) std::filesystem::current_path(old_);
    }

    // Width and height of a game path's image; (0, 0) when it does not load.
    std::pair<int, int> Size(const std::string& gamePath) {
        // w and h keep their zeros when loading fails; the sequence test relies on that to prove
        // that a file is absent.
        const int image = kit_->LoadImage(gamePath);
        int w = 0, h = 0;
        if (image != kit::kInvalid) kit_->ImageSize(image, w, h);
        kit_->DeleteImage(image);
        return {w, h};
    }

    std::unique_ptr<kit::Kit> kit_;
    // Empty as long as SetUp has not changed the directory, which tells TearDown that there is
    // nothing to restore.
    std::filesystem::path old_;
};

TEST_F(GameImages, SplitImagesCutExactlyIntoTheFramesTheGameTakes) {
    struct Split {
        const char* path;
        int count, across, w, h;
    };
    const Split splits[] = {
        {"Media\\Img\\Menu\\Bar.png", 2, 1, 128, 32},
        {"Media\\Img\\Menu\\NetLoad.png", 12, 4, 128, 128},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.path);
        const std::vector<int> frames = kit_->LoadImageFrames(s.path, s.count, s.across, s.w, s.h);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(s.count));
        for (int frame : frames) {
            int w = 0, h = 0;
            ASSERT_TRUE(kit_->ImageSize(frame, w, h));
            EXPECT_EQ(w, s.w);
            EXPECT_EQ(h, s.h);
        }
        // Nothing left over beside the frames.
        const int rows = (s.count + s.across - 1) / s.across;
        // The rows are rounded up: 12 frames, 4 across, make (12 + 3) / 4 = 3 rows, so NetLoad.png
        // must be 512 x 384; Bar.png comes to 128 x 64.
        EXPECT_EQ(Size(s.path), std::make_pair(s.across * s.w, rows * s.h));
    }
}

TEST_F(GameImages, EffectSequencesAreCompleteWithTheirNumbering) {
    struct Sequence {
        const char* pattern;
        int first, last;
    };
    const Sequence sequences[] = {
        {"Media\\Img\\EF_ws\\Ef_ws%04d.png", 11, 120},
        {"Media\\Img\\EF_ws2\\Ef_ws%04d.png", 3, 30},
        {"Media\\Img\\EXP4\\EF_EXP%04d.png", 1, 110},
        {"Media\\Img\\EXP2\\EF_EXP%04d.png", 3, 48},
    };
    for (const Sequence& q : sequences) {
        SCOPED_TRACE(q.pattern);
        char name[128];
        std::pair<int, int> first{0, 0};
        // Goes one number past both ends: for 11 to 120 it tries 10 to 121, and 10 and 121 must
        // not load. A sequence that grows without its range being changed here is noticed that
        // way.
        for (int n = q.first - 1; n <= q.last + 1; ++n) {
            std::snprintf(name, sizeof name, q.pattern, n);
            const std::pair<int, int> size = Size(name);
            if (n < q.first || n > q.last) {
                EXPECT_EQ(size, std::make_pair(0, 0)) << name << " lies outside the sequence";
                continue;
            }
            // The first frame sets the size for the rest. If it is missing, first is (0, 0) and
            // other missing frames would match it; the check for 128 or 256 still fails them.
            if (n == q.first) first = size;
            EXPECT_EQ(size, first) << name << ": every frame of a sequence has one size";
            EXPECT_TRUE(size.first == 128 || size.first == 256) << name;
            EXPECT_EQ(size.first, size.second) << name;
        }
    }
    EXPECT_GT(Size("Media\\Img\\EF_SM\\bsmoke.png").first, 0);
}

TEST_F(GameImages, PanelsHaveTheSizesTheirScreensPlaceThemBy) {
    struct Expected {
        const char* name;
        int w, h;
    };
    const Expected images[] = {
        // Drawn at (0, 0) over the whole screen.
        {"logo1a.png", 800, 600}, {"logo2.png", 800, 600}, {"TitleMenu.png", 800, 600}, {"TitleMenu1.png", 800, 600},
        {"任務完了.png", 800, 600}, {"任務失敗.png", 800, 600}, {"Back.png", 800, 600}, {"BlockList.png", 800, 600},
        {"MissoinList.png", 800, 600}, {"予定.png", 800, 600}, {"獲得物報告.png", 800, 600}, {"戦果報告.png", 800, 600},
        {"戦況報告.png", 800, 600}, {"倉庫.png", 800, 600}, {"装備品.png", 800, 600}, {"SettingMenu.png", 800, 600}, {"EditMenuA.png", 800, 600},
        {"メンテナンスa.png", 800, 600}, {"メンテナンスb.png", 800, 600},
        {"menu1.png", 800, 600}, {"menu2.png", 800, 600}, {"menu3.png", 800, 600}, {"menu4.png", 800, 600},
        // The scene window at (0, 400); the pause menu sliding in 128 wide.
        {"Window.png", 800, 200}, {"SubMenu1a.png", 128, 600},
        // Crosshairs at (336, 236) and the salvo mark at (272, 172): centred on (400, 300).
        {"Crs1.png", 128, 128}, {"Crs2.png", 128, 128}, {"一斉射.png", 256, 256}, {"NetLoad.png", 512, 384},
        // The reload fill is clipped to (reloadTime - counter) x 100 / reloadTime: full at 100 pixels.
        {"装填1.png", 100, 10}, {"装填2.png", 100, 10},
        // The weapon-state box (339, 378)-(484, 434).
        {"兵装大破.png", 145, 56}, {"兵装使用不可.png", 145, 56},
        // Drawn onto the 256 x 128 message and name-plate surfaces.
        {"噴出し1.png", 256, 128}, {"艦名.png", 256, 128}, {"艦名1a.png", 256, 128}, {"艦名1b.png", 256, 128},
        {"艦名2.png", 256, 128}, {"艦名2a.png", 256, 128}, {"艦名2b.png", 256, 128}, {"艦名3.png", 256, 128},
        {"艦名3a.png", 256, 128}, {"艦名3b.png", 256, 128},
        // The dialog's default panel.
        {"Dialog.png", 330, 150}, {"DialogA.png", 330, 150}, {"DialogB.png", 330, 150},
    };
    for (const Expected& e : images) {
        // A missing panel comes back as (0, 0) and fails under its own name, and the loop goes on
        // to report the others too.
        EXPECT_EQ(Size(std::string("Media\\Img\\Menu\\") + e.name), std::make_pair(e.w, e.h)) << e.name;
    }
}

// Where the file system tells upper from lower case, IMG and Img both load only if the lookup
// bridges the difference.
TEST_F(GameImages, EveryOtherNamedImageLoadsThroughEitherFolderSpelling) {
    const char* const menu[] = {"錨.png", "text1.png", "text2.png", "Gr1.png", "Craft1.png", "兵装.png", "方位1.png",
                                "Bar2.png", "menu5.png", "menu6.png", "menu7.png", "menu8.png", "操作1.png",
                                "サークルロゴ.png"};
    for (const char* name : menu) {
        EXPECT_GT(Size(std::string("Media\\IMG\\Menu\\") + name).first, 0) << name;
        EXPECT_GT(Size(std::string("Media\\Img\\Menu\\") + name).first, 0) << name;
    }
    for (int i = 1; i <= 16; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Media\\Img\\Item\\Item%02d.png", i);
        EXPECT_EQ(Size(name), std::make_pair(64, 64)) << name;
    }
}

}  // namespace

namespace {

// For reading files past the kit: forward slashes, and names in UTF-8, so the tests below convert
// Japanese names first.
std::filesystem::path Disk(const std::string& relative) { return GameFolder() / "Media" / relative; }

// The ranges repeat those of the numbering test above in disk spelling; a change to one list
// belongs in the other too.
struct Sequence {
    const char* pattern;  // on disk
    int first, last;
    // Chooses the colour rules in the cooling test: fire turning to smoke, or water.
    bool fire;
};
const Sequence kSequences[] = {
    {"Img/EF_ws/Ef_ws%04d.png", 11, 120, false},
    {"Img/EF_ws2/Ef_ws%04d.png", 3, 30, false},
    {"Img/EXP4/EF_EXP%04d.png", 1, 110, true},
    {"Img/EXP2/EF_EXP%04d.png", 3, 48, true},
};

Pixels Frame(const Sequence& q, int n) {
    char name[64];
    std::snprintf(name, sizeof name, q.pattern, n);
    return ReadPng(Disk(name));
}

TEST_F(GameImages, EffectFramesStayInsideTheirBordersAndFadeOut) {
    for (const Sequence& q : kSequences) {
        SCOPED_TRACE(q.pattern);
        double most = 0;
        for (int n = q.first; n <= q.last; ++n) {
            const Pixels p = Frame(q, n);
            // Has to stop the test here, since EdgeAlpha would index an empty buffer.
            ASSERT_GT(p.w, 0) << n << " is no RGBA PNG";
            // A billboard whose picture reaches its border shows a hard straight edge in the sea.
            EXPECT_LE(EdgeAlpha(p, 0, 0, p.w, p.h), 8) << "frame " << n << " touches its border";
            // The sequence's densest frame becomes the measure for fading: with a peak mean alpha
            // of 50 the last frame must stay below 10.
            most = std::max(most, Measure(p).alpha);
        }
        EXPECT_GT(most, 20.0) << "the sequence shows something";
        EXPECT_LT(Measure(Frame(q, q.last)).alpha, most * 0.2) << "the last frame has faded";
        EXPECT_GT(Measure(Frame(q, q.first)).alpha, 0.5) << "the first frame is not empty";
    }
}

TEST_F(GameImages, ExplosionsCoolFromFireToSmokeWhileSplashesStayWhite) {
    for (const Sequence& q : kSequences) {
        SCOPED_TRACE(q.pattern);
        const int count = q.last - q.first + 1;
        // Samples one eighth and three quarters of the way through, in whole frames: for 1 to 110
        // these are frames 14 and 83.
        const Look early = Measure(Frame(q, q.first + count / 8));
        const Look late = Measure(Frame(q, q.first + count * 3 / 4));
        if (q.fire) {
            // Red minus blue stands for warmth: large for yellow and orange, near 0 for grey,
            // whatever the brightness.
            EXPECT_GT(early.red - early.blue, 80.0) << "a fire ball is yellow and orange";
            EXPECT_LT(late.red - late.blue, 45.0) << "it turns to grey smoke";
        } else {
            EXPECT_GE(early.blue, early.red - 2) << "water is white or bluish";
            EXPECT_GE(late.blue, late.red - 2);
            EXPECT_GT(early.red, 170.0) << "water is bright";
        }
    }
}

TEST_F(GameImages, WaitingFramesStayInsideTheirCells) {
    const Pixels p = ReadPng(Disk("Img/Menu/NetLoad.png"));
    ASSERT_EQ(p.w, 512);
    ASSERT_EQ(p.h, 384);
    for (int i = 0; i < 12; ++i) {
        // Frames run row by row: frame 6 is column 2, row 1, with its corner at (256, 128). The
        // size checks above keep the last cell, from (384, 256), within the picture.
        EXPECT_EQ(EdgeAlpha(p, (i % 4) * 128, (i / 4) * 128, 128, 128), 0) << "frame " << i << " spills over its cell";
    }
}

TEST_F(GameImages, OverlaysLeaveTheScreenBehindThemVisible) {
    // Drawn at (0, 0) over the title scene or the battle: clear at the screen's edges.
    for (const char* name : {"任務完了.png", "任務失敗.png", "logo1a.png", "logo2.png", "TitleMenu.png", "TitleMenu1.png",
                             "装備品.png"}) {
        const Pixels p = ReadPng(Disk(std::string("Img/Menu/") + util::Cp932ToUtf8(name)));
        ASSERT_EQ(p.w, 800) << name;
        // Zero, not the small tolerance of the effect frames: any alpha left here would show as a
        // line along the screen's edge.
        EXPECT_EQ(EdgeAlpha(p, 0, 0, p.w, p.h), 0) << name;
        EXPECT_LT(Measure(p).alpha, 128.0) << name << " covers most of the screen";
    }
}

TEST_F(GameImages, ItemScreenWellsLieWhereTheScreensPutTheIcons) {
    // The warehouse's entries are 64 x 64 from (40, 80), 72 apart; the battle's carried slots from (224, 204).
    struct Panel {
        // The corner of the first icon, the number of icons and how many stand in a row; the 72
        // pixel step is the same for the three entries.
        const char* file;
        int firstX, firstY, count, across;
    } panels[] = {{"倉庫.png", 40, 80, 30, 10}, {"倉庫.png", 40, 392, 5, 5}, {"装備品.png", 224, 204, 5, 5}};
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.file);
        const Pixels img = ReadPng(Disk(std::string("Img/Menu/") + util::Cp932ToUtf8(p.file)));
        ASSERT_EQ(img.w, 800);
        for (int i = 0; i < p.count; ++i) {
            // Well 13 of the first panel is column 3, row 1, so its icon starts at (40 + 216, 80 +
            // 72) = (256, 152).
            const int x = p.firstX + 72 * (i % p.across), y = p.firstY + 72 * (i / p.across);
            const std::uint8_t* centre = img.At(x + 32, y + 32);
            EXPECT_LT(centre[0] + centre[1] + centre[2], 120) << "well " << i << " is dark";
            EXPECT_GT(centre[3], 150) << "well " << i;
            // Icons are 64 wide and 72 apart, which leaves a gap of 8; two pixels left of the icon
            // falls in that gap, or in the margin for the first column. Moving the wells by a few
            // pixels breaks this check first.
            const std::uint8_t* rim = img.At(x - 2, y + 32);
            EXPECT_GT(rim[0], centre[0] + 30) << "well " << i << " has its brass rim";
        }
    }
}

}  // namespace
