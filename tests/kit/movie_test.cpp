// Movies on the headless kit: small movies written here with the movie writer play picture by
// picture at their own rate, fitted to the screen; clicks, keys and the window's close end them; and
// files that are not good movies play nothing and return quietly.
#include <ogg/ogg.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/movie_decoder.h"
#include "kit_fixture.h"
#include "movie_writer.h"

namespace {

using zvtest::KitTest;

// Picture i is one flat grey, lighter with every picture, so that the order shows in the centre.
int GreyOf(int i) { return 24 + i * 14; }

struct MovieShape {
    int w = 64, h = 48;
    int frames = 12;
    int fps = 30;
    int soundRate = 22050;  // 0: no sound
};

std::string MakeMovie(const std::string& diskPath, const MovieShape& shape) {
    movie::WriterOptions o;
    o.width = shape.w;
    o.height = shape.h;
    o.fpsNumerator = shape.fps;
    o.quality = 48;
    o.soundRate = shape.soundRate;
    movie::Writer writer;
    if (!writer.Open(diskPath, o)) return writer.Error();
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(shape.w) * shape.h);
    for (int i = 0; i < shape.frames; ++i) {
        const std::uint32_t g = static_cast<std::uint32_t>(GreyOf(i));
        for (auto& p : rgb) p = g << 16 | g << 8 | g;
        // Noise down the left edge gives the pictures some weight in the file.
        std::uint32_t seed = 12345u + static_cast<std::uint32_t>(i);
        for (int y = 0; y < shape.h; ++y) {
            for (int x = 0; x < shape.w / 4; ++x) {
                seed = seed * 1103515245u + 12345u;
                rgb[static_cast<std::size_t>(y) * shape.w + x] = (seed >> 8) & 0xffffff;
            }
        }
        if (!writer.AddFrame(rgb.data())) return writer.Error();
    }
    if (shape.soundRate > 0) {
        // A quiet tone as long as the pictures.
        const int frames = shape.soundRate * shape.frames / shape.fps;
        std::vector<std::int16_t> tone(static_cast<std::size_t>(frames) * 2);
        for (int k = 0; k < frames; ++k) {
            tone[2 * k] = tone[2 * k + 1] = static_cast<std::int16_t>(6000 * std::sin(k * 0.06));
        }
        writer.AddSound(tone.data(), frames);
    }
    if (!writer.Close()) return writer.Error();
    return {};
}

class MovieTest : public KitTest {
protected:
    // Writes "Mov\m.ogv" and starts the kit (with a script when one is given).
    void Prepare(const MovieShape& shape, const std::string& script = {}) {
        std::filesystem::create_directories(dir_.Path() / "Mov");
        ASSERT_EQ(MakeMovie((dir_.Path() / "Mov" / "m.ogv").string(), shape), "");
        if (script.empty()) Start();
        else StartScripted(script);
        Backend().recordDraws = true;
    }
    std::string Bytes() const { return dir_.Read("Mov/m.ogv"); }
};

TEST_F(MovieTest, PlaysEveryPictureInOrderAtTheMovieRate) {
    Prepare({});
    const int before = kit_->NowMs();
    EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieEnded);
    const int took = kit_->NowMs() - before;

    const std::vector<std::uint32_t>& centres = Backend().pixelWriteCentres;
    ASSERT_EQ(centres.size(), 12u);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const int grey = static_cast<int>(centres[i] & 255);
        EXPECT_NEAR(grey, GreyOf(static_cast<int>(i)), 6) << "picture " << i;
        EXPECT_EQ((centres[i] >> 16) & 255, centres[i] & 255) << "picture " << i << " is not grey";
    }
    // Twelve pictures at 30 a second: 400 ms on the frame clock, give or take a flip.
    EXPECT_NEAR(took, 400, 20);
    EXPECT_FALSE(kit_->CloseRequested());
}

TEST_F(MovieTest, SoundIsFedInStepWithThePictures) {
    Prepare({});
    ASSERT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieEnded);
    const kit::HeadlessBackend::SoundQueue* q = Backend().SoundQueueInfo(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->rate, 22050);
    EXPECT_TRUE(q->closed);
    // All 400 ms of the tone went out, and not much more.
    EXPECT_GE(q->queued, 22050 * 4 / 10 - 1200);
    EXPECT_LE(q->queued, 22050 * 4 / 10 + 1200);
}

TEST_F(MovieTest, AMovieWithoutSoundOpensNoQueue) {
    Prepare({.soundRate = 0});
    EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieEnded);
    EXPECT_EQ(Backend().SoundQueueInfo(0), nullptr);
    EXPECT_EQ(Backend().pixelWriteCentres.size(), 12u);
}

TEST_F(MovieTest, IsFittedToTheScreenKeepingItsProportions) {
    struct Case {
        int w, h;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {64, 48, 0, 0, 800, 600},     // 4:3 fills the screen
        {64, 32, 0, 100, 800, 500},   // wide: bars above and below
        {48, 64, 175, 0, 625, 600},   // tall: bars left and right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        kit_ = kit::MakeKit(kit::Backends::Headless);
        Prepare({.w = c.w, .h = c.h, .frames = 3, .soundRate = 0});
        ASSERT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieEnded);
        const kit::HeadlessBackend::DrawOp* last = nullptr;
        for (const auto& op : Backend().drawLog) {
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::Quad) last = &op;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->srcW, c.w);
        EXPECT_EQ(last->srcH, c.h);
        EXPECT_FLOAT_EQ(last->quad[0].x, c.left);
        EXPECT_FLOAT_EQ(last->quad[0].y, c.top);
        EXPECT_FLOAT_EQ(last->quad[2].x, c.right);
        EXPECT_FLOAT_EQ(last->quad[2].y, c.bottom);
    }
}

TEST_F(MovieTest, AClickOrKeyDuringTheMovieSkipsIt) {
    const std::string scripts[] = {
        "6 button left down\n7 button left up\n",
        "6 button right down\n7 button right up\n",
        zvtest::Tap(6, "ESCAPE"),
        zvtest::Tap(6, "RETURN"),
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        kit_ = kit::MakeKit(kit::Backends::Headless);
        Prepare({.frames = 60}, script);
        const std::uint64_t before = kit_->FrameCount();
        EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieSkipped);
        EXPECT_LT(kit_->FrameCount() - before, 10u);  // two seconds of movie, cut short
        EXPECT_LT(Backend().pixelWriteCentres.size(), 6u);
        EXPECT_TRUE(Backend().SoundQueueInfo(0)->closed);
    }
}

TEST_F(MovieTest, AButtonHeldFromBeforeTheMovieDoesNotSkipIt) {
    // Down before the movie starts, up during it: only a new press skips.
    Prepare({}, "0 button left down\n8 button left up\n");
    ASSERT_EQ(kit_->MouseButtons() & kit::kMouseLeft, kit::kMouseLeft);
    EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieEnded);
    EXPECT_EQ(Backend().pixelWriteCentres.size(), 12u);
}

TEST_F(MovieTest, AClickQuickerThanAFrameStillSkips) {
    // Down and up again between two pumps: the button never reads as held, yet it was a click.
    Prepare({.frames = 60});
    kit::InputEvents& events = Backend().queued;
    events.buttonsDown = {kit::kMouseLeft};
    events.buttonsUp = {kit::kMouseLeft};
    EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieSkipped);
    EXPECT_LT(Backend().pixelWriteCentres.size(), 3u);
}

TEST_F(MovieTest, OtherKeysDoNotSkip) {
    Prepare({}, zvtest::Tap(4, "SPACE") + zvtest::Tap(6, "Z"));
    EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieEnded);
    EXPECT_EQ(Backend().pixelWriteCentres.size(), 12u);
}

TEST_F(MovieTest, ClosingTheWindowEndsTheMovieAndIsLeftForTheCaller) {
    Prepare({.frames = 60}, "5 quit\n");
    EXPECT_EQ(kit_->PlayMovie("Mov\\m.ogv"), kit::kMovieClosed);
    EXPECT_TRUE(kit_->CloseRequested());
    EXPECT_LT(Backend().pixelWriteCentres.size(), 6u);
}

// Replaces the page CRC of the Ogg page at the start of `bytes` after its contents were changed.
void Reseal(std::string& bytes) {
    ogg_page page{};
    const int segments = static_cast<unsigned char>(bytes[26]);
    long body = 0;
    for (int i = 0; i < segments; ++i) body += static_cast<unsigned char>(bytes[27 + i]);
    page.header = reinterpret_cast<unsigned char*>(bytes.data());
    page.header_len = 27 + segments;
    page.body = page.header + page.header_len;
    page.body_len = body;
    ogg_page_checksum_set(&page);
}

// A picture header asking for 4000 x 4000 pixels, sealed so that the page itself checks out.
std::string Oversized(std::string bytes) {
    const std::size_t at = bytes.find("\x80theora");
    if (at == std::string::npos) return {};
    std::size_t p = at + 7 + 3;  // past the version
    const unsigned char header[] = {0, 250, 0, 250, 0x00, 0x0f, 0xa0, 0x00, 0x0f, 0xa0};  // blocks, then pixels
    for (unsigned char b : header) bytes[p++] = static_cast<char>(b);
    Reseal(bytes);
    return bytes;
}

TEST_F(MovieTest, FilesThatAreNoGoodMoviesPlayNothingAndSayNothing) {
    Prepare({.frames = 30});
    const std::string good = Bytes();
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    };
    std::string garbage(5000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
    std::string flipped = good;
    for (std::size_t i = 40; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
    const Case cases[] = {
        {"missing", {}, false},
        {"empty", {}, true},
        {"garbage", garbage, true},
        {"only the first page", good.substr(0, 60), true},
        {"a text file", "this is not a movie\r\n", true},
        {"pictures of absurd size", Oversized(good), true},
        {"bits flipped everywhere", flipped, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "bad" + std::to_string(index++) + ".ogv";
        if (c.write) dir_.Write("Mov/" + name, c.bytes);
        testing::internal::CaptureStderr();
        const std::uint64_t before = kit_->FrameCount();
        const int result = kit_->PlayMovie("Mov\\" + name);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(result == kit::kMovieUnplayable || result == kit::kMovieEnded) << result;
        EXPECT_EQ(said, "");
        // Whatever played of it took no longer than the good movie would have.
        EXPECT_LE(kit_->FrameCount() - before, 62u);
        if (c.bytes.size() < 100 || std::string(c.name) == "pictures of absurd size") {
            EXPECT_EQ(result, kit::kMovieUnplayable);
        }
    }
    EXPECT_FALSE(kit_->CloseRequested());
}

TEST_F(MovieTest, ACutOffMoviePlaysWhatThereIsOfIt) {
    Prepare({.frames = 30});
    const std::string good = Bytes();
    dir_.Write("Mov/half.ogv", good.substr(0, good.size() / 2));
    EXPECT_EQ(kit_->PlayMovie("Mov\\half.ogv"), kit::kMovieEnded);
    const std::vector<std::uint32_t>& centres = Backend().pixelWriteCentres;
    EXPECT_GT(centres.size(), 3u);
    EXPECT_LT(centres.size(), 30u);
    for (std::size_t i = 1; i < centres.size(); ++i) EXPECT_GT(centres[i] & 255, centres[i - 1] & 255);
}

TEST(MovieDecoder, RefusesPicturesOfAbsurdSizeButReadsTheSameFileUnchanged) {
    zvtest::TempDir dir;
    ASSERT_EQ(MakeMovie((dir.Path() / "m.ogv").string(), {.frames = 2, .soundRate = 0}), "");
    const std::string good = dir.Read("m.ogv");
    kit::MovieDecoder ok;
    ASSERT_TRUE(ok.Open(std::vector<std::uint8_t>(good.begin(), good.end())));
    EXPECT_EQ(ok.Width(), 64);
    EXPECT_EQ(ok.Height(), 48);
    EXPECT_FALSE(ok.HasSound());
    const std::string big = Oversized(good);
    kit::MovieDecoder refused;
    EXPECT_FALSE(refused.Open(std::vector<std::uint8_t>(big.begin(), big.end())));
}

TEST(MovieDecoder, KeepsOddPictureSizesInsideTheirPaddedFrame) {
    // 50 x 30 is coded as 64 x 32: the picture is cropped back and every row is the picture's own.
    zvtest::TempDir dir;
    ASSERT_EQ(MakeMovie((dir.Path() / "m.ogv").string(), {.w = 50, .h = 30, .frames = 3, .soundRate = 0}), "");
    const std::string bytes = dir.Read("m.ogv");
    kit::MovieDecoder d;
    ASSERT_TRUE(d.Open(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_EQ(d.Width(), 50);
    EXPECT_EQ(d.Height(), 30);
    std::vector<std::uint32_t> rgb;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(d.NextFrame(rgb));
        ASSERT_EQ(rgb.size(), 50u * 30u);
        EXPECT_NEAR(static_cast<int>(rgb[49] & 255), GreyOf(i), 6);      // top row, right end
        EXPECT_NEAR(static_cast<int>(rgb.back() & 255), GreyOf(i), 6);   // bottom row, right end
    }
    EXPECT_FALSE(d.NextFrame(rgb));
    EXPECT_EQ(d.FramesDecoded(), 3);
}

}  // namespace
