// Key counters, screenshots, the logo's timing, the mouse test and the sort helper.
#include "app/screen.h"

#include <gtest/gtest.h>

#include "app/game.h"
#include "headless_game.h"

namespace {

using zvtest::HeadlessGame;

// Tests the per-frame input counters and the small screen helpers built around them. The helper
// below moves the headless kit on by one frame, lets it apply the script's events for that frame
// and then reads the keys, in that order, so its first call sees the events of frame 1. Tests that
// need input already pending call ProcessMessages themselves before the code under test. Timing is
// checked through the kit's frame count.
void Frame(HeadlessGame& h) {
    h.kit().Flip();
    h.kit().ProcessMessages();
    zv::ReadKeys(h.g(), h.g().keys);
}

TEST(ReadKeys, CountsFramesHeldAndResetsOnRelease) {
    HeadlessGame h("1 key Z down\n4 key Z up\n1 button left down\n3 button left up\n2 mouse 120 45\n"
                   "2 button right down\n5 button right up\n");
    std::vector<int> z, left, right;
    for (int i = 0; i < 5; ++i) {
        Frame(h);
        z.push_back(h.g().keys.key[kit::key::Z]);
        left.push_back(h.g().keys.leftButton);
        right.push_back(h.g().keys.rightButton);
    }
    // Entry i belongs to frame i + 1. Z is down from frame 1 and up at frame 4, which gives 1, 2,
    // 3 and then 0.
    EXPECT_EQ(z, (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(left, (std::vector<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(h.g().keys.mouseX, 120);
    EXPECT_EQ(h.g().keys.mouseY, 45);
}

TEST(ReadKeys, ASpentPressReadsAsUpUntilReleased) {
    HeadlessGame h("1 button left down\n1 button right down\n4 button left up\n4 button right up\n"
                   "5 button right down\n");
    std::vector<int> left, right;
    for (int i = 0; i < 6; ++i) {
        Frame(h);
        // This is frame 2, with both buttons down. They read 0 from here until the release at 4,
        // although still held in frame 3; the right button's new press at 5 then counts from 1
        // again.
        if (i == 1) zv::SpendInput(h.g().keys);  // a screen closed on this press
        left.push_back(h.g().keys.leftButton);
        right.push_back(h.g().keys.rightButton);
    }
    EXPECT_EQ(left, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<int>{1, 0, 0, 0, 1, 2}));
}

TEST(ReadKeys, F5SavesAScreenshot) {
    HeadlessGame h("1 key F5 down\n");
    Frame(h);
    // The working folder is new, so any picture found in SS was made by this key press.
    const auto entries = std::filesystem::directory_iterator(h.dir.Path() / "SS");
    int pngs = 0;
    for (const auto& e : entries) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 1);
}

TEST(Screenshot, NameHasNoZeroPadding) {
    // The parts are simply joined: 2015, 4, 18, 3, 5 and 9 become 2015418359.
    EXPECT_EQ(zv::ScreenshotName(2015, 4, 18, 3, 5, 9), "SS\\2015418359.png");
    EXPECT_EQ(zv::ScreenshotName(2026, 12, 15, 23, 59, 10), "SS\\2026121523591" "0.png");
}

TEST(MouseIn, IncludesTheEdges) {
    HeadlessGame h;
    struct Case {
        int x, y;
        bool inside;
    };
    // Both ends count: with x 10 and width 50, columns 10 to 60 are inside and 61 is not; rows run
    // from 20 to 50.
    const Case cases[] = {{10, 20, true}, {60, 50, true}, {9, 20, false}, {61, 20, false}, {30, 51, false}};
    for (const Case& c : cases) {
        h.g().keys.mouseX = c.x;
        h.g().keys.mouseY = c.y;
        EXPECT_EQ(zv::MouseIn(h.g(), 10, 20, 50, 30), c.inside) << c.x << "," << c.y;
    }
}

TEST(Logo, EndsAfterTwoSecondsWithoutInput) {
    HeadlessGame h;
    zv::ShowLogo(h.g());
    // Two seconds of 60 frames plus the fade out.
    EXPECT_GE(h.kit().FrameCount(), 120u + 35u);
    // Five frames of slack over the 35 of the fade.
    EXPECT_LE(h.kit().FrameCount(), 120u + 40u);
}

TEST(Logo, AClickEndsItAtOnce) {
    HeadlessGame h("10 button left down\n11 button left up\n");
    zv::ShowLogo(h.g());
    // The fade out still runs after the click, hence the 40 frames on top of the 10.
    EXPECT_LE(h.kit().FrameCount(), 10u + 40u);
}

TEST(Logo, AKeyHeldFromBeforeDoesNotSkipIt) {
    HeadlessGame h("0 key RETURN down\n");
    // Takes in the key press first, so the key is already down when the logo starts.
    h.kit().ProcessMessages();
    zv::ShowLogo(h.g());
    EXPECT_GE(h.kit().FrameCount(), 120u);
}

TEST(SortByKey, SortsBothArraysByKey) {
    int keys[] = {5, 1, 4, 1, 3};
    char values[] = {'e', 'a', 'd', 'b', 'c'};
    zv::SortByKey(5, keys, values);
    EXPECT_EQ(std::vector<int>(keys, keys + 5), (std::vector<int>{1, 1, 3, 4, 5}));
    // The two entries with key 1 may end up in either order, so their values are not checked.
    EXPECT_EQ(values[2], 'c');
    EXPECT_EQ(values[3], 'd');
    EXPECT_EQ(values[4], 'e');
}

TEST(ShowLoading, ModeOneClearsPendingInput) {
    HeadlessGame h("0 wheel 3\n");
    // Brings the wheel movement into the kit, so that there is something for ShowLoading to clear.
    h.kit().ProcessMessages();
    zv::ShowLoading(h.g(), "一行目|二行目", 100, 1);
    EXPECT_EQ(h.kit().TakeWheel(), 0);
}

}  // namespace
