// Billboard batches: what reaches the backend (order, checks, books) and how each card turns to the eye.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/backend.h"
#include "kit/kit_fixture.h"
#include "kit/view3d.h"

namespace zvtest {
namespace {

using kit::BillboardItem;
using kit::Facing;
using kit::Vec3;

// Checks billboard batches in two halves. The first sends cards through the kit and reads the
// backend's counters and its record of the last batch, to see which cards pass and in what order.
// The second starts no kit: it sets up a View3D, asks BillboardCorners for a card's four corners
// and judges them in world space and, through WorldToScreen, as they appear on the screen. Corners
// run top-left, top-right, bottom-right, bottom-left, and screen y grows downwards.
constexpr float kPi = 3.14159265f;

// Makes two images once the kit has started, so that a batch can change image partway and show
// where one run ends and the next begins.
class BillboardBatchTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Start();
        a_ = kit_->MakeImage(16, 16, true);
        b_ = kit_->MakeImage(32, 8, true);
    }
    // Builds a 20 by 10 card whose edges are offsets from its position. Tests start from this
    // drawable card and spoil one field at a time.
    static BillboardItem Card(Vec3 at, int image, Facing facing = Facing::Full) {
        BillboardItem c;
        c.position = at;
        c.left = -10, c.right = 10, c.bottom = -5, c.top = 5;
        c.image = image;
        c.facing = facing;
        return c;
    }
    int a_ = kit::kInvalid, b_ = kit::kInvalid;
};

TEST_F(BillboardBatchTest, HandsTheCardsOverInOrderInOneBatch) {
    // Each card has its own z, which serves as its label in the order check below. Grouping the
    // cards by image would move the b_ card and be noticed.
    std::vector<BillboardItem> cards = {Card({0, 0, 30}, a_), Card({0, 0, 20}, a_), Card({0, 0, 10}, b_),
                                        Card({0, 0, 5}, a_), Card({0, 0, 4}, a_)};
    cards[4].additive = true;
    EXPECT_EQ(kit_->DrawBillboardBatch(cards.data(), 5), 5);
    auto& books = Backend();
    EXPECT_EQ(books.billboardBatches, 1);
    EXPECT_EQ(books.billboardCards, 5);
    // A run ends where the image or the additive flag changes. The last two cards share an image
    // but differ in the flag, so the runs are 2 + 1 + 1 + 1 cards.
    EXPECT_EQ(books.billboardRuns, 4);  // a a | b | a | a adding
    ASSERT_EQ(books.lastBatch.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(books.lastBatch[i].position.z, cards[i].position.z);
    EXPECT_TRUE(books.lastBatch[4].additive);
    EXPECT_EQ(books.quads3D, 0);  // no quad by quad drawing
}

TEST_F(BillboardBatchTest, LeavesOutCardsThatCannotBeDrawn) {
    // The first seven cards have one defect each and the eighth is good, so a result of 1 means
    // that every defect was caught.
    std::vector<BillboardItem> cards;
    cards.push_back(Card({0, 0, 0}, kit::kInvalid));
    cards.push_back(Card({0, 0, 0}, 999));
    cards.push_back(Card({NAN, 0, 0}, a_));
    BillboardItem flat = Card({0, 0, 0}, a_);
    // With top equal to bottom the card has no height and so no area to draw.
    flat.top = flat.bottom;
    cards.push_back(flat);
    BillboardItem gone = Card({0, 0, 0}, a_);
    gone.opacity = 0.0f;
    cards.push_back(gone);
    BillboardItem spun = Card({0, 0, 0}, a_);
    spun.roll = INFINITY;
    cards.push_back(spun);
    BillboardItem odd = Card({0, 0, 0}, a_);
    odd.facing = static_cast<Facing>(7);
    cards.push_back(odd);
    BillboardItem bright = Card({1, 2, 3}, b_);
    // Too high an opacity is no reason to leave a card out: 3 is brought down to 1 and the card is
    // drawn.
    bright.opacity = 3.0f;
    cards.push_back(bright);
    EXPECT_EQ(kit_->DrawBillboardBatch(cards.data(), static_cast<int>(cards.size())), 1);
    ASSERT_EQ(Backend().lastBatch.size(), 1u);
    EXPECT_EQ(Backend().lastBatch[0].image, b_);
    EXPECT_FLOAT_EQ(Backend().lastBatch[0].opacity, 1.0f);
    // Nothing left, nothing handed over.
    EXPECT_EQ(kit_->DrawBillboardBatch(cards.data(), 7), 0);
    EXPECT_EQ(kit_->DrawBillboardBatch(nullptr, 3), 0);
    // The count still stands at one from the first call, so neither the seven bad cards nor the
    // null list led to a batch.
    EXPECT_EQ(Backend().billboardBatches, 1);
}

// Look has to come first, as Corners and Screen both read view_, and it runs UpdateView after each
// change of eye or target. Screen projects the corners that the latest Corners call left in q_.
class BillboardCornersTest : public ::testing::Test {
protected:
    void Look(Vec3 eye, Vec3 target) {
        view_.eye = eye;
        view_.target = target;
        kit::UpdateView(view_);
    }
    void Corners(const BillboardItem& c) { kit::BillboardCorners(view_, c, q_); }
    Vec3 Screen(int i) const { return kit::WorldToScreen(view_, q_[i]); }
    kit::View3D view_;
    Vec3 q_[4];
};

// Takes the edges as left, bottom, right, top, measured from the position. No image is set,
// because these tests use the corners alone.
BillboardItem Card(Vec3 at, Facing facing, float l, float b, float r, float t) {
    BillboardItem c;
    c.position = at;
    c.left = l, c.bottom = b, c.right = r, c.top = t;
    c.facing = facing;
    return c;
}

TEST_F(BillboardCornersTest, UprightCardsStandAndTurnOnlyAboutTheVertical) {
    // Off to the side and seen from above: still upright, square to the level line to the eye.
    Look({300, 400, -200}, {0, 0, 0});
    const Vec3 at{-50, 0, 80};
    Corners(Card(at, Facing::Upright, -90, 200, 90, 450));
    // The edge offsets go straight onto the world height, whatever the camera's tilt: 0 + 450 at
    // the top and 0 + 200 at the bottom.
    EXPECT_NEAR(q_[0].y, 450.0f, 1e-3f);
    EXPECT_NEAR(q_[1].y, 450.0f, 1e-3f);
    EXPECT_NEAR(q_[2].y, 200.0f, 1e-3f);
    EXPECT_NEAR(q_[3].y, 200.0f, 1e-3f);
    // The way to the eye with its height taken out, here (350, 0, -280). The top edge must be
    // square to it and 90 + 90 = 180 long.
    const Vec3 toEye{view_.eye.x - at.x, 0, view_.eye.z - at.z};
    EXPECT_NEAR(kit::Dot(q_[1] - q_[0], toEye), 0.0f, 1e-2f);
    EXPECT_NEAR(kit::Length(q_[1] - q_[0]), 180.0f, 1e-3f);
    // Left and right as seen.
    EXPECT_LT(Screen(0).x, Screen(1).x);
    EXPECT_LT(Screen(0).y, Screen(3).y);
}

TEST_F(BillboardCornersTest, FlatCardsLieLevelWithTheirTopEdgeAway) {
    Look({0, 200, -400}, {0, 0, 0});
    const Vec3 at{100, 4, 50};
    Corners(Card(at, Facing::Flat, -60, -60, 60, 60));
    for (const Vec3& p : q_) EXPECT_NEAR(p.y, 4.0f, 1e-4f);
    const Vec3 eye = view_.eye;
    // Compares the middle of the bottom edge, corners 2 and 3, with the middle of the top edge,
    // corners 0 and 1.
    const float nearEdge = kit::Length((q_[2] + q_[3]) * 0.5f - eye);
    const float farEdge = kit::Length((q_[0] + q_[1]) * 0.5f - eye);
    EXPECT_GT(farEdge, nearEdge);
    EXPECT_LT(Screen(0).x, Screen(1).x);
    // Straight above the card the level direction is gone: the camera's own heading serves.
    Look({100, 300, 50.0f}, {100, 0, 60});
    // Eye and card share x = 100 and z = 50, so the level offset between them is zero and cannot
    // be scaled to length one. The target lies 10 further along z, which still gives the camera a
    // heading.
    Corners(Card(at, Facing::Flat, -60, -60, 60, 60));
    for (const Vec3& p : q_) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_NEAR(kit::Length(q_[1] - q_[0]), 120.0f, 1e-3f);
}

TEST_F(BillboardCornersTest, FullCardsFaceTheEyeFromTheirOwnPlaceAndRollClockwise) {
    Look({0, 100, -300}, {0, 0, 0});
    const Vec3 at{250, -40, 120};  // far off the view axis
    Corners(Card(at, Facing::Full, -30, -30, 30, 30));
    const Vec3 toEye = view_.eye - at;
    // All corners lie in one plane square to the line from the card to the eye. A card turned
    // square to the view axis instead would fail here, being so far to the side.
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(kit::Dot(q_[i] - q_[0], toEye), 0.0f, 1e-1f);
    EXPECT_LT(Screen(0).x, Screen(1).x);
    EXPECT_LT(Screen(1).y, Screen(2).y);
    // A quarter turn clockwise as seen sends the top-left corner to the top-right.
    Look({0, 0, -100}, {0, 0, 0});
    BillboardItem c = Card({0, 0, 0}, Facing::Full, -10, -10, 10, 10);
    c.roll = kPi / 2.0f;
    Corners(c);
    // Corner numbers belong to the image, not to the screen: corner 0 moves from (-10, 10) to (10,
    // 10), and corner 1 from there to (10, -10).
    EXPECT_NEAR(q_[0].x, 10.0f, 1e-4f);
    EXPECT_NEAR(q_[0].y, 10.0f, 1e-4f);
    EXPECT_NEAR(q_[1].x, 10.0f, 1e-4f);
    EXPECT_NEAR(q_[1].y, -10.0f, 1e-4f);
    // Looking straight down at it keeps it square and finite.
    Look({0, 500, 0}, {0, 0, 1});
    // The line from the card to the eye is exactly vertical, so a sideways direction worked out
    // from it and the world's up would have no length. The card must still come out 20 wide with a
    // right angle at its corner.
    Corners(Card({0, 0, 0}, Facing::Full, -10, -10, 10, 10));
    for (const Vec3& p : q_) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(kit::Length(q_[1] - q_[0]), 20.0f, 1e-3f);
    EXPECT_NEAR(kit::Dot(q_[1] - q_[0], q_[3] - q_[0]), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace zvtest
