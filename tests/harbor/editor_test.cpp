// The harbor editor: placement rules with money and refund credit, hold repeat of the buttons, the
// snap and free targets, turning, the wheel's choice, clearing, undo and redo, and the cursor cube.
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/screen.h"
#include "harbor/editor.h"
#include "harbor/editor_fixture.h"

namespace {

using zv::PlaceResult;
using namespace zvtest;

constexpr float kPi = 3.14159265f;

// One attempt to place `type` at cell (5, 1, 5). Refusals differ in what the player notices: an
// occupied cell is refused in silence, a missing selection chimes without a message, and the
// money, command and weapon rules do both.
struct PlaceCase {
    const char* name;
    // Runs with ample funds before `funds` is set, so the blocks it places do not eat into the
    // money under test. Null leaves the ship empty.
    std::function<void(EditorGame&)> setUp;
    int type;
    int funds;
    PlaceResult result;
    const char* message;  // nullptr: none
    bool chime;
};

TEST(EditorPlacing, RulesMoneyAndMessages) {
    // Where two rules would refuse the same attempt, the result shows which is tested first: with
    // a command block on the ship and 9 in hand for a block of price 10, NoMoney must win over
    // SecondCommand.
    const PlaceCase cases[] = {
        {"exactly the price leaves 0", nullptr, kEdHull, 5, PlaceResult::Placed, nullptr, false},
        {"one short", nullptr, kEdHull, 4, PlaceResult::NoMoney, "資金が不足しています。", true},
        {"first command block", nullptr, kEdBridge, 100, PlaceResult::Placed, nullptr, false},
        {"second command block", [](EditorGame& e) { e.PlaceAt(0, 0, 0, kEdBridge); }, kEdBridge, 100,
         PlaceResult::SecondCommand, "司令部は1個しか配置不可能です。", true},
        {"money is tested before the command rule", [](EditorGame& e) { e.PlaceAt(0, 0, 0, kEdBridge); },
         kEdBridge, 9, PlaceResult::NoMoney, "資金が不足しています。", true},
        {"tenth weapon",
         [](EditorGame& e) { for (int c = 0; c < 9; ++c) e.PlaceAt(0, 0, c, kEdGun); }, kEdGun, 100,
         PlaceResult::Placed, nullptr, false},
        {"eleventh weapon",
         [](EditorGame& e) { for (int c = 0; c < 10; ++c) e.PlaceAt(0, 0, c, kEdGun); }, kEdGun, 1000,
         PlaceResult::TooManyWeapons, "兵装は10個しか配置不可能です。", true},
        {"a removed weapon frees its mount",
         [](EditorGame& e) {
             // Ten guns fill the limit and one removal leaves nine, so the attempt that follows is
             // the tenth again and must pass.
             for (int c = 0; c < 10; ++c) e.PlaceAt(0, 0, c, kEdGun);
             e.RemoveAt(0, 0, 3);
         },
         kEdGun, 100, PlaceResult::Placed, nullptr, false},
        {"occupied cell", [](EditorGame& e) { e.PlaceAt(5, 1, 5, kEdHull); }, kEdHull, 100, PlaceResult::Occupied,
         nullptr, false},
        {"no selection", nullptr, -1, 100, PlaceResult::NoSelection, nullptr, true},
        {"a row outside the table", nullptr, 6, 100, PlaceResult::NoSelection, nullptr, true},
    };
    for (const PlaceCase& k : cases) {
        SCOPED_TRACE(k.name);
        EditorGame e;
        // Covers the dearest setup, ten guns at 20 each, without a money refusal that would leave
        // the ship short of blocks.
        e.g().run.Funds = 100000;
        if (k.setUp) k.setUp(e);
        // The setup goes through the same placement rules and leaves its own messages, sounds and
        // unsaved count behind. The list is emptied and the counts below are read after it, so the
        // checks see the one attempt alone.
        e.messages.clear();
        e.g().run.Funds = k.funds;
        const int unsaved = e.g().run.ShipUnsaved;
        const int chimes = e.Plays(e.g().assets.refusalChime);
        const int placeSounds = e.Plays(e.g().assets.placeSound);
        // In the occupied case the cell is already full, and the refusal must leave that block
        // standing.
        const bool wasPresent = e.Present(5, 1, 5);
        EXPECT_EQ(e.PlaceAt(5, 1, 5, k.type), k.result);
        const bool placed = k.result == PlaceResult::Placed;
        // The price is looked up for successful cases only, because types -1 and 6 have no row
        // whose price could be read.
        const int price = placed ? e.g().tables.blocks.Find(k.type)->Price : 0;
        EXPECT_EQ(e.g().run.Funds, k.funds - price);
        EXPECT_EQ(e.Present(5, 1, 5), placed || wasPresent);
        EXPECT_EQ(e.g().run.ShipUnsaved, unsaved + (placed ? 1 : 0));
        EXPECT_EQ(e.Plays(e.g().assets.placeSound), placeSounds + (placed ? 1 : 0));
        EXPECT_EQ(e.Plays(e.g().assets.refusalChime), chimes + (k.chime ? 1 : 0));
        if (k.message) {
            // An ASSERT, since reading messages[0] from an empty list would be undefined.
            ASSERT_EQ(e.messages.size(), 1u);
            EXPECT_EQ(e.messages[0], k.message);
        } else {
            EXPECT_TRUE(e.messages.empty());
        }
    }
}

// A row is selected and the money suffices, so the invalid target is the one reason left to
// refuse. Both calls must then change nothing, and the refusal stays silent.
TEST(EditorPlacing, NoTargetDoesNothing) {
    EditorGame e;
    e.ed().SelectedBlock = kEdHull;
    e.ed().targetValid = false;
    EXPECT_EQ(zv::PlaceBlock(e.g()), PlaceResult::NoTarget);
    EXPECT_FALSE(zv::RemoveBlock(e.g()));
    EXPECT_EQ(e.g().run.Funds, 1000);
    EXPECT_EQ(e.g().run.ShipUnsaved, 0);
    EXPECT_EQ(e.Plays(e.g().assets.refusalChime), 0);
}

TEST(EditorPlacing, ThePlacedCellTakesTheAngleAndTheShipItsFigures) {
    EditorGame e;
    e.ed().PlaceAngle = kPi;
    ASSERT_EQ(e.PlaceAt(2, 3, 4, kEdEngine), PlaceResult::Placed);
    const zv::ShipCell& cell = e.ship().cells[2][3][4];
    EXPECT_FLOAT_EQ(cell.rotation[1], kPi);
    // Offsets are the cell indices times 30: layer 2 gives 60, row 3 gives 90 and column 4 gives
    // 120.
    EXPECT_FLOAT_EQ(cell.offset[0], 60.0f);
    EXPECT_FLOAT_EQ(cell.offset[1], 90.0f);
    EXPECT_FLOAT_EQ(cell.offset[2], 120.0f);
    // A line is keyed by layer and column and takes in all rows, so the hull placed at row 9
    // further down counts in the same entry as this engine at row 3.
    EXPECT_EQ(e.ship().lineBlockCount[2][4], 1);
    EXPECT_FLOAT_EQ(e.ship().weight, 80.0f);
    // The 3 is the figure before the colon in the engine row's "3:1.5".
    EXPECT_FLOAT_EQ(e.ship().engineOutput, 3.0f);
    EXPECT_TRUE(e.RemoveAt(2, 3, 4));
    EXPECT_EQ(e.ship().lineBlockCount[2][4], 0);
    EXPECT_EQ(e.ship().lineTurnCount[2][4], 0);
    EXPECT_FLOAT_EQ(e.ship().weight, 0.0f);
    EXPECT_FLOAT_EQ(e.ship().engineOutput, 0.0f) << "the harbor shows the design's output, not a battle's";
    // The line was emptied by the removal, so this hull must count as its first block, and the
    // block list must hold one entry with nothing left of the engine.
    ASSERT_EQ(e.PlaceAt(2, 9, 4, kEdHull), PlaceResult::Placed);
    EXPECT_EQ(e.ship().lineBlockCount[2][4], 1);
    EXPECT_EQ(e.ship().lineTurnCount[2][4], 1);
    EXPECT_EQ(e.ship().blockListCount, 1);
}

// The credit in use is zero or below. Placing adds the price but stops at 0, while removing
// subtracts the whole price, so a round trip does not always end where it began.
struct CreditCase {
    int currentSlot;
    int credit;       // the credit in use before
    // The lower of credit + 5 and 0: -12 becomes -7, but -3 stops at 0.
    int afterPlace;   // after placing a 5 block
    // Five below afterPlace: -7 returns to -12, while the case that began at -3 was cut off at 0
    // and ends at -5.
    int afterRemove;  // after removing it again
};

TEST(EditorPlacing, PlaceAndRemoveRefundAndMoveTheCreditInUse) {
    const CreditCase cases[] = {
        {-1, 0, 0, -5}, {-1, -12, -7, -12}, {-1, -3, 0, -5}, {4, 0, 0, -5}, {4, -12, -7, -12}, {26, -3, 0, -5},
        {27, -12, -7, -12},  // a slot outside the table counts as no slot
    };
    for (const CreditCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << k.currentSlot << " credit " << k.credit);
        EditorGame e;
        e.g().campaign.CurrentSlot = k.currentSlot;
        // The range test also keeps slot 27 from indexing past the end of SlotCredit.
        const bool slot = k.currentSlot >= 0 && k.currentSlot < zv::SaveSlotCount;
        int& credit = slot ? e.g().campaign.SlotCredit[k.currentSlot] : e.g().campaign.NoSlotCredit;
        // The counter that is not in use for this case. It starts at -50, a value no expected
        // result shares, so a change booked to the wrong counter shows up.
        int& other = slot ? e.g().campaign.NoSlotCredit : e.g().campaign.SlotCredit[4];
        credit = k.credit;
        other = -50;
        ASSERT_EQ(e.PlaceAt(1, 1, 1, kEdHull), PlaceResult::Placed);
        EXPECT_EQ(e.g().run.Funds, 995);
        EXPECT_EQ(credit, k.afterPlace);
        ASSERT_TRUE(e.RemoveAt(1, 1, 1));
        EXPECT_EQ(e.g().run.Funds, 1000);
        EXPECT_EQ(credit, k.afterRemove);
        EXPECT_EQ(other, -50);
        EXPECT_FALSE(e.Present(1, 1, 1));
        // One for the placement and one for the removal; the refused removal below must not add a
        // third.
        EXPECT_EQ(e.g().run.ShipUnsaved, 2);
        EXPECT_EQ(e.Plays(e.g().assets.removeSound), 1);
        EXPECT_FALSE(e.RemoveAt(1, 1, 1)) << "an empty cell";
        EXPECT_EQ(e.g().run.ShipUnsaved, 2);
    }
}

// Runs frames of the real input: the kit's script, the harbor's key reading, the editor. Before each
// frame `aim` points the camera; returns the held count of the button on each frame that acted.
std::vector<int> HoldFrames(EditorGame& e, bool right, const std::function<void(int)>& aim, int frames) {
    std::vector<int> acted;
    for (int f = 0; f < frames; ++f) {
        // The order matters. The flip and the message step come before the key reading so that it
        // sees this frame's input, and the camera is aimed before EditingInput, which takes its
        // target from where the eye looks.
        e.kit().Flip();
        e.kit().ProcessMessages();
        zv::ReadKeys(e.g(), e.g().keys);
        aim(f);
        // A change in the number of live blocks marks a frame that acted, which serves placing and
        // removing alike. A frame whose target cell was unsuitable would go unrecorded, so `aim`
        // has to offer a usable cell.
        const int before = e.ship().liveBlocks;
        zv::EditingInput(e.g());
        if (e.ship().liveBlocks != before) acted.push_back(right ? e.g().keys.rightButton : e.g().keys.leftButton);
    }
    return acted;
}

// The held counts that should act: 1 for the press itself, then first to last inclusive.
// Expected(30, 40) gives 1 and the eleven counts from 30 to 40.
std::vector<int> Expected(int first, int last) {
    std::vector<int> v{1};
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

TEST(EditorInput, HeldLeftPlacesOnTheFirstFrameThenEveryFrameFromTheThirtieth) {
    // Down at 2 and up at 42 makes the held count run to 40. The second press lasts two frames,
    // far short of the repeat, and must act once with its count started again from 1.
    EditorGame e("2 button left down\n42 button left up\n50 button left down\n52 button left up\n");
    // Free mode takes the target from the reach point, so the blocks already placed cannot draw
    // the target away from the fresh cell.
    e.ed().SnapToFace = 0;
    e.ed().SelectedBlock = kEdHull;
    int next = 0;  // each frame looks into a fresh cell
    const std::vector<int> acted = HoldFrames(e, false, [&](int) {
        // Layers run 0 to 15 and then the column moves on: frame 17 looks into (1, 0, 1). Sixty
        // frames stay within columns 0 to 3 and repeat no cell.
        e.LookDownInto(next % 16, 0, next / 16);
        ++next;
    }, 60);
    std::vector<int> want = Expected(30, 40);
    want.push_back(1);  // the second, short press
    EXPECT_EQ(acted, want);
    EXPECT_EQ(e.ed().LeftHeldFrames, 0);
}

TEST(EditorInput, HeldRightRemovesOnTheFirstFrameThenEveryFrameFromTheTwentyNinth) {
    EditorGame e("2 button right down\n42 button right up\n");
    std::vector<std::array<int, 4>> blocks;
    // Fills columns 0 to 2 of row 0 in the order the aim below visits them. Frame 47 reaches the
    // last block, after the release at 42, so a held frame always finds something to remove.
    for (int i = 0; i < 48; ++i) blocks.push_back({i % 16, 0, i / 16, kEdHull});
    e.Build(blocks);
    e.ed().SnapToFace = 0;
    int next = 0;
    const std::vector<int> acted = HoldFrames(e, true, [&](int) {
        e.LookDownInto(next % 16, 0, next / 16);
        ++next;
    }, 50);
    // The right button's repeat starts at a held count of 29, one earlier than the left button's
    // 30.
    EXPECT_EQ(acted, Expected(29, 40));
}

struct TargetCase {
    const char* name;
    std::vector<std::array<int, 4>> blocks;
    float eye[3];
    // Yaw 0 looks towards lower x, kPi towards higher x, kPi / 2 towards higher z and -kPi / 2
    // towards lower z.
    float yaw, pitch;
    // Hover is the block being looked at; target is the empty cell against the face that was
    // struck. A block can be hovered without giving a target, and the expected cells are compared
    // only when their flag is true.
    bool hover;
    std::array<int, 3> hoverCell;
    bool target;
    std::array<int, 3> targetCell;
};

constexpr float kDown = EditorGame::kDown;

// Block (5, 5, 5) stands at world (150, 150, 150).
const TargetCase kSnapCases[] = {
    {"top face: row + 1", {{5, 5, 5, kEdHull}}, {150, 210, 150}, 0, kDown, true, {5, 5, 5}, true, {5, 6, 5}},
    {"underside: row - 1", {{5, 5, 5, kEdHull}}, {150, 90, 150}, 0, -kDown, true, {5, 5, 5}, true, {5, 4, 5}},
    {"low-x side: layer - 1", {{5, 5, 5, kEdHull}}, {90, 150, 150}, kPi, 0, true, {5, 5, 5}, true, {4, 5, 5}},
    {"high-x side: layer + 1", {{5, 5, 5, kEdHull}}, {210, 150, 150}, 0, 0, true, {5, 5, 5}, true, {6, 5, 5}},
    {"high-z side: column + 1", {{5, 5, 5, kEdHull}}, {150, 150, 210}, -kPi / 2, 0, true, {5, 5, 5}, true, {5, 5, 6}},
    {"low-z side: column - 1", {{5, 5, 5, kEdHull}}, {150, 150, 90}, kPi / 2, 0, true, {5, 5, 5}, true, {5, 5, 4}},
    {"the nearer of two blocks", {{5, 5, 5, kEdHull}, {5, 3, 5, kEdHull}}, {150, 210, 150}, 0, kDown, true,
     {5, 5, 5}, true, {5, 6, 5}},
    {"neighbour above the grid", {{5, 15, 5, kEdHull}}, {150, 510, 150}, 0, kDown, true, {5, 15, 5}, false, {}},
    {"neighbour before layer 0", {{0, 5, 5, kEdHull}}, {-60, 150, 150}, kPi, 0, true, {0, 5, 5}, false, {}},
    {"occupied neighbour (the eye inside it)", {{5, 5, 5, kEdHull}, {5, 6, 5, kEdHull}}, {150, 185, 150}, 0, kDown,
     true, {5, 5, 5}, false, {}},
    {"beyond reach", {{5, 5, 5, kEdHull}}, {150, 290, 150}, 0, kDown, false, {}, false, {}},
    {"looking away", {{5, 5, 5, kEdHull}}, {150, 210, 150}, 0, -kDown, false, {}, false, {}},
};

void CheckTargets(EditorGame& e, const TargetCase& k) {
    SCOPED_TRACE(k.name);
    e.Build(k.blocks);
    e.Look(k.eye[0], k.eye[1], k.eye[2], k.yaw, k.pitch);
    zv::UpdateTargetCell(e.g());
    // A failed ASSERT leaves this helper but not the caller's loop, so the remaining cases still
    // run.
    ASSERT_EQ(e.ed().hoverValid, k.hover);
    if (k.hover)
        EXPECT_EQ((std::array<int, 3>{e.ed().HoverCell[0], e.ed().HoverCell[1], e.ed().HoverCell[2]}), k.hoverCell);
    // With a hover but no target, the neighbour is off the grid or full: the block at row 15 would
    // need row 16, and the one at layer 0 would need layer -1.
    ASSERT_EQ(e.ed().targetValid, k.target);
    if (k.target)
        EXPECT_EQ((std::array<int, 3>{e.ed().TargetCell[0], e.ed().TargetCell[1], e.ed().TargetCell[2]}), k.targetCell);
}

// pickCube is left as the new game has it, so picking has no loaded model to work with.
TEST(EditorTarget, SnapAgainstTheStandardCube) {
    for (const TargetCase& k : kSnapCases) {
        EditorGame e;
        CheckTargets(e, k);
    }
}

// Runs the same table as the standard cube test, so both ways of picking must agree on hover and
// target in all cases.
TEST(EditorTarget, SnapAgainstThePickingModel) {
    for (const TargetCase& k : kSnapCases) {
        EditorGame e;
        e.dir.Write("cube.mqo", EditorBoxMqo(-5.0f, 5.0f));
        const int cube = e.kit().LoadModel("cube.mqo");
        ASSERT_NE(cube, kit::kInvalid);
        // The box reaches from -5 to 5, so a scale of 3 makes it -15 to 15, exactly the 30 units
        // between neighbouring cells.
        e.kit().SetModelScale(cube, {3.0f, 3.0f, 3.0f});
        e.kit().SetupCollision(cube, 4, 4, 4);
        e.g().media.pickCube = cube;
        CheckTargets(e, k);
    }
}

TEST(EditorTarget, AnEnclosedBlockIsNotPickedAndARemovalOpensIt) {
    EditorGame e;
    std::vector<std::array<int, 4>> cube;
    for (int l = 4; l <= 6; ++l)
        for (int r = 4; r <= 6; ++r)
            for (int c = 4; c <= 6; ++c) cube.push_back({l, r, c, kEdHull});
    e.Build(cube);
    // The 26 blocks around the middle one cover all six of its faces; state -1 marks it as closed
    // in.
    ASSERT_EQ(e.ship().cells[5][5][5].state, -1);
    // Taking away the block above opens one face, so the removal has to refresh its neighbours'
    // states as well as its own cell. The undo further down must close the middle block in again.
    ASSERT_TRUE(e.RemoveAt(5, 6, 5));
    EXPECT_EQ(e.ship().cells[5][5][5].state, 0);
    e.Look(150, 185, 150, 0, kDown);  // inside the opened cell, looking at the middle block
    zv::UpdateTargetCell(e.g());
    ASSERT_TRUE(e.ed().hoverValid);
    EXPECT_EQ(e.ed().HoverCell[1], 5);
    EXPECT_TRUE(zv::UndoEdit(e.g()));
    EXPECT_EQ(e.ship().cells[5][5][5].state, -1) << "closed in again";
}

// The cell is the reach point relative to the ship, divided by 30 and cut. The eye (100, 400, 200)
// reaches (100, 305.5, 200), which gives 3.33, 10.18 and 6.67, so cell (3, 10, 6).
TEST(EditorTarget, FreeModeTakesTheReachPointsCellCutTowardZero) {
    struct FreeCase {
        const char* name;
        int snap;
        bool withBlock;
        // Moves the grid along x: with the ship at 1000 an eye at 1100 is again 100 into the grid,
        // so the layer stays 3.
        float shipX;
        float eye[3];
        bool target;
        std::array<int, 3> cell;
    };
    // Looking straight down: the reach point is 94.5 below the eye.
    const FreeCase cases[] = {
        {"origin", 0, false, 0, {10, 100, 10}, true, {0, 0, 0}},
        {"inside the grid", 0, false, 0, {100, 400, 200}, true, {3, 10, 6}},
        {"snap with no block reaches 94.5", 1, false, 0, {100, 400, 200}, true, {3, 10, 6}},
        {"free mode ignores the blocks", 0, true, 0, {100, 400, 200}, true, {3, 10, 6}},
        {"-0.67 cuts to 0", 0, false, 0, {-20, 100, 10}, true, {0, 0, 0}},
        {"-1.33 leaves the grid", 0, false, 0, {-40, 100, 10}, false, {}},
        {"16 leaves the grid", 0, false, 0, {480, 100, 10}, false, {}},
        {"the grid follows the ship", 0, false, 1000, {1100, 400, 200}, true, {3, 10, 6}},
    };
    for (const FreeCase& k : cases) {
        SCOPED_TRACE(k.name);
        EditorGame e;
        if (k.withBlock) e.Build({{3, 9, 6, kEdHull}});
        e.ship().position[0] = k.shipX;
        e.ed().SnapToFace = k.snap;
        e.Look(k.eye[0], k.eye[1], k.eye[2], 0, kDown);
        zv::UpdateTargetCell(e.g());
        // Holds for the snap case too, since with no block on the ship there is nothing to hover.
        EXPECT_FALSE(e.ed().hoverValid);
        ASSERT_EQ(e.ed().targetValid, k.target);
        if (k.target)
            EXPECT_EQ((std::array<int, 3>{e.ed().TargetCell[0], e.ed().TargetCell[1], e.ed().TargetCell[2]}), k.cell);
    }
}

TEST(EditorTarget, FaceNeighbours) {
    const int cell[3] = {5, 5, 5};
    // The face numbering in order: row + 1, column + 1, row - 1, column - 1, layer - 1, layer + 1.
    const std::array<int, 3> want[6] = {{5, 6, 5}, {5, 5, 6}, {5, 4, 5}, {5, 5, 4}, {4, 5, 5}, {6, 5, 5}};
    for (int face = 0; face < 6; ++face) {
        int out[3];
        ASSERT_TRUE(zv::FaceNeighbour(cell, face, out));
        EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), want[face]) << face;
    }
    int out[3];
    // From this corner, face 0 leads to row 16, face 3 to column -1 and face 4 to layer -1, all
    // off the grid.
    const int corner[3] = {0, 15, 0};
    for (int face : {0, 3, 4}) EXPECT_FALSE(zv::FaceNeighbour(corner, face, out)) << face;
    EXPECT_FALSE(zv::FaceNeighbour(cell, 6, out));
    EXPECT_FALSE(zv::FaceNeighbour(cell, -1, out));
    // Face 4 would lead back to layer 15, inside the grid, so the refusal has to come from the
    // starting cell itself.
    const int outside[3] = {16, 0, 0};
    EXPECT_FALSE(zv::FaceNeighbour(outside, 4, out));
}

TEST(EditorTurning, QTurnsTheNextBlockEvenWithAnEmptyTarget) {
    EditorGame e;
    e.Target(3, 3, 3);
    // The fourth quarter turn comes back to 0 instead of 2 pi, and the fifth starts the round
    // again.
    const float want[5] = {kPi / 2, kPi, 3 * kPi / 2, 0.0f, kPi / 2};
    for (float w : want) {
        zv::TurnBlocks(e.g());
        EXPECT_NEAR(e.ed().PlaceAngle, w, 1e-5f);
    }
    EXPECT_EQ(e.g().run.ShipUnsaved, 0) << "nothing on the ship turned";
    // Turning the angle for the next block is not an edit, so there is no step for an undo to
    // find.
    EXPECT_TRUE(e.ed().history.steps.empty());
    ASSERT_EQ(e.PlaceAt(3, 3, 3, kEdHull), PlaceResult::Placed);
    EXPECT_NEAR(e.ship().cells[3][3][3].rotation[1], kPi / 2, 1e-5f);

    e.ed().targetValid = false;  // no target: the angle still turns
    zv::TurnBlocks(e.g());
    EXPECT_NEAR(e.ed().PlaceAngle, kPi, 1e-5f);
}

TEST(EditorTurning, QTurnsTheBlockAtTheTarget) {
    EditorGame e;
    ASSERT_EQ(e.PlaceAt(3, 3, 3, kEdHull), PlaceResult::Placed);
    // Set directly, so the history knows only the placement and the turn that follows. Undo must
    // bring back this angle and leave the block itself in place.
    e.ship().cells[3][3][3].rotation[1] = 3 * kPi / 2;
    const int unsaved = e.g().run.ShipUnsaved;
    zv::TurnBlocks(e.g());
    EXPECT_NEAR(e.ship().cells[3][3][3].rotation[1], 0.0f, 1e-5f) << "a full turn is 0 again";
    EXPECT_EQ(e.g().run.ShipUnsaved, unsaved + 1);
    // Turning is free: the 5 missing from 1000 is the hull's price.
    EXPECT_EQ(e.g().run.Funds, 995);
    ASSERT_TRUE(zv::UndoEdit(e.g()));
    EXPECT_NEAR(e.ship().cells[3][3][3].rotation[1], 3 * kPi / 2, 1e-5f);
    EXPECT_TRUE(e.Present(3, 3, 3));
}

// Positive steps go to higher rows and negative ones to lower, with -1, no selection, below row 0.
// Unavailable rows are skipped and the ends do not wrap: from 2 one step lands on 4 at sea level
// 0, and nine steps down from 4 stop at -1.
TEST(EditorWheel, StepsThroughTheAvailableRows) {
    struct WheelCase {
        int seaLevel;
        // Raises row 0 to level 3, out of reach at sea level 0. A step down from row 1 then stays
        // at 1 and does not go on to -1.
        int lockRowZero;
        int from;
        int steps;
        int to;
        // Whether the selection moved. A move clicks, sets the angle back to 0 and shows the
        // block's information; a step that goes nowhere leaves all three alone.
        bool sound;
    };
    // At sea level 0 rows 0, 1, 2 and 4 are available; 3 from level 5; 5 from level 9.
    const WheelCase cases[] = {
        {0, 0, -1, 1, 0, true},    {0, 0, 2, 1, 4, true},   {5, 0, 2, 1, 3, true},
        {0, 0, 4, 1, 4, false},    {0, 0, 4, -1, 2, true},  {0, 0, 0, -1, -1, true},
        {0, 0, -1, -1, -1, false}, {0, 0, -1, 3, 2, true},  {0, 0, 4, -9, -1, true},
        {0, 1, 1, -1, 1, false},   {0, 1, -1, 1, 1, true},  {9, 0, 4, 1, 5, true},
    };
    for (const WheelCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "level " << k.seaLevel << " from " << k.from << " steps " << k.steps);
        EditorGame e;
        e.g().run.SeaLevel = k.seaLevel;
        if (k.lockRowZero) e.g().tables.blocks.Find(0)->UnlockLevel = 3;
        e.ed().SelectedBlock = k.from;
        // A nonzero angle and an info counter at 0 make the resets after a move visible.
        e.ed().PlaceAngle = kPi;
        e.ed().infoFrames = 0;
        zv::SelectWithWheel(e.g(), k.steps);
        EXPECT_EQ(e.ed().SelectedBlock, k.to);
        EXPECT_EQ(e.Plays(e.g().assets.clickSound) > 0, k.sound);
        EXPECT_FLOAT_EQ(e.ed().PlaceAngle, k.sound ? 0.0f : kPi);
        EXPECT_EQ(e.ed().infoFrames, k.sound ? zv::HarborInfoFrames : 0);
    }
}

TEST(EditorClearing, AsksThenRefundsEveryBlock) {
    for (int answer : {zv::AnswerYes, zv::AnswerNo}) {
        SCOPED_TRACE(answer);
        EditorGame e;
        e.g().campaign.CurrentSlot = 2;
        // Far enough below 0 that the three purchases, 5 + 20 + 10 = 35, raise it to -65 without
        // being cut off at 0. Clearing can then return it to exactly -100.
        e.g().campaign.SlotCredit[2] = -100;
        ASSERT_EQ(e.PlaceAt(0, 0, 0, kEdHull), PlaceResult::Placed);
        ASSERT_EQ(e.PlaceAt(0, 1, 0, kEdGun), PlaceResult::Placed);
        ASSERT_EQ(e.PlaceAt(15, 15, 15, kEdBridge), PlaceResult::Placed);
        ASSERT_EQ(e.g().run.Funds, 965);
        ASSERT_EQ(e.g().campaign.SlotCredit[2], -65);
        e.answer = answer;
        e.messages.clear();
        // The mouse starts away from (400, 300) with the cursor shown, so the checks at the end
        // prove that asking moves the mouse and hides the cursor, whichever answer is given.
        e.kit().SetMouse(10, 20);
        e.g().cursorVisible = true;
        const int unsaved = e.g().run.ShipUnsaved;
        EXPECT_EQ(zv::ClearShip(e.g()), answer == zv::AnswerYes);
        ASSERT_EQ(e.messages.size(), 1u);
        EXPECT_EQ(e.messages[0],
                  "設置しているブロックを|一括削除しますがよろしいですか？|右クリックの削除と同じく資金は|戻ります。");
        const bool yes = answer == zv::AnswerYes;
        EXPECT_EQ(e.g().run.Funds, yes ? 1000 : 965);
        EXPECT_EQ(e.g().campaign.SlotCredit[2], yes ? -100 : -65);
        EXPECT_EQ(e.Present(0, 1, 0), !yes);
        EXPECT_EQ(e.ship().weaponCount, yes ? 0 : 1);
        // The whole clearing counts as one change and plays one sound, however many blocks it
        // takes away.
        EXPECT_EQ(e.g().run.ShipUnsaved, unsaved + (yes ? 1 : 0));
        EXPECT_EQ(e.Plays(e.g().assets.removeSound), yes ? 1 : 0);
        int x = 0, y = 0;
        e.kit().GetMouse(x, y);
        EXPECT_EQ(x, 400);
        EXPECT_EQ(y, 300);
        EXPECT_FALSE(e.g().cursorVisible);
    }
}

// Money, the credit in use and the grid, as undo and redo must give them back.
struct Snapshot {
    int funds, credit;
    std::vector<int> cells;  // type + 1 (0 empty) and the turn in quarters of the cells the sequence touches
    // The defaulted comparison covers all members, and C++20 derives the != that ASSERT_NE uses
    // from it.
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Snapshot; failures then print readable figures.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "funds " << s.funds << " credit " << s.credit << " cells";
    for (int v : s.cells) *os << ' ' << v;
}

Snapshot Take(EditorGame& e) {
    Snapshot s{e.g().run.Funds, e.g().campaign.SlotCredit[3], {}};
    // The edits stay within layer 1, row 2, columns 0 to 2. An edit to a cell outside this range
    // of four would go unseen unless the range grows with it.
    for (int c = 0; c < 4; ++c) {
        const zv::ShipCell& cell = e.ship().cells[1][2][c];
        s.cells.push_back(cell.present == 1 ? cell.blockType + 1 : 0);
        // The raw type is recorded even for an empty cell, so undo and redo must also restore what
        // such a cell still holds.
        s.cells.push_back(cell.blockType);
        // Rounding to whole quarters lets snapshots be compared exactly despite small float
        // differences in the angle.
        s.cells.push_back(static_cast<int>(std::lround(cell.rotation[1] / (kPi / 2))));
    }
    return s;
}

TEST(EditorHistory, UndoAndRedoGiveBackCellsMoneyAndCreditExactly) {
    EditorGame e;
    e.g().campaign.CurrentSlot = 3;
    e.g().campaign.SlotCredit[3] = -8;
    e.g().run.Funds = 100;
    std::vector<Snapshot> seen{Take(e)};
    // Funds and credit run 100/-8, 95/-3, 75/0, 80/-5, unchanged by the turn, 50/0 and 100/-50.
    // The gun raised the credit by only 3 of its 20, so undoing it must give back -3 and not -20.
    const std::function<void()> edits[] = {
        [&] { e.PlaceAt(1, 2, 0, kEdHull); },    // credit -8 -> -3
        [&] { e.PlaceAt(1, 2, 1, kEdGun); },     // credit clamps at 0
        [&] { e.RemoveAt(1, 2, 0); },            // -5
        [&] { e.Target(1, 2, 1), zv::TurnBlocks(e.g()); },
        [&] { e.PlaceAt(1, 2, 2, kEdEngine); },  // 0 again
        [&] { zv::ClearShip(e.g()); },           // refunds gun and engine
    };
    for (const auto& edit : edits) {
        edit();
        seen.push_back(Take(e));
    }
    ASSERT_EQ(seen.back().funds, 100);
    ASSERT_EQ(seen.back().credit, -50);
    // Two equal neighbours would let an undo or redo that did nothing pass the comparisons below.
    for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_NE(seen[i], seen[i - 1]) << "edit " << i << " changed nothing";
    const int unsaved = e.g().run.ShipUnsaved;
    // The last snapshot is the present state, so the first undo is compared with the one before
    // it.
    for (int i = static_cast<int>(seen.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(zv::UndoEdit(e.g()));
        EXPECT_EQ(Take(e), seen[static_cast<std::size_t>(i)]) << "undone back to " << i;
    }
    EXPECT_FALSE(zv::UndoEdit(e.g()));
    for (std::size_t i = 1; i < seen.size(); ++i) {
        ASSERT_TRUE(zv::RedoEdit(e.g()));
        EXPECT_EQ(Take(e), seen[i]) << "redone to " << i;
    }
    EXPECT_FALSE(zv::RedoEdit(e.g()));
    // Undo and redo change the ship too: six steps back and six forward add 12.
    EXPECT_EQ(e.g().run.ShipUnsaved, unsaved + 2 * static_cast<int>(std::size(edits)));
    // The weapon count is not part of the snapshot. The last redo repeats the clearing, so it must
    // be 0.
    EXPECT_EQ(e.ship().weaponCount, 0);
}

TEST(EditorHistory, ANewEditDropsTheRedoTail) {
    EditorGame e;
    e.PlaceAt(0, 0, 0, kEdHull);
    e.PlaceAt(0, 0, 1, kEdHull);
    ASSERT_TRUE(zv::UndoEdit(e.g()));
    ASSERT_TRUE(zv::UndoEdit(e.g()));
    e.PlaceAt(0, 0, 5, kEdGun);
    EXPECT_FALSE(zv::RedoEdit(e.g()));
    EXPECT_FALSE(e.Present(0, 0, 0));
    // This takes back the gun, and the next undo must fail, because the two hull placements left
    // the history when the gun was placed.
    EXPECT_TRUE(zv::UndoEdit(e.g()));
    EXPECT_FALSE(zv::UndoEdit(e.g()));
    EXPECT_EQ(e.g().run.Funds, 1000);
    // The gun's undo has left a step that could be redone, so the refusal below shows that the
    // reset empties the history.
    zv::ResetEditor(e.g());
    EXPECT_FALSE(zv::RedoEdit(e.g())) << "a fresh visit starts with no history";
}

TEST(EditorHistory, KeepsOnlyTheNewestEdits) {
    EditorGame e;
    // Runs one edit more than the history holds, placing on even counts and removing on odd ones,
    // so the first placement is pushed out.
    for (int i = 0; i <= zv::EditHistoryLimit; ++i) {
        if (i % 2 == 0)
            ASSERT_EQ(e.PlaceAt(0, 0, 0, kEdHull), PlaceResult::Placed);
        else
            ASSERT_TRUE(e.RemoveAt(0, 0, 0));
    }
    // Holds only while EditHistoryLimit is even; with an odd limit the last edit would be a
    // removal.
    ASSERT_TRUE(e.Present(0, 0, 0));  // the last edit was a placement
    int undone = 0;
    while (zv::UndoEdit(e.g())) ++undone;
    EXPECT_EQ(undone, zv::EditHistoryLimit);
    EXPECT_TRUE(e.Present(0, 0, 0)) << "the first placement can no longer be undone";
    EXPECT_EQ(e.g().run.Funds, 995);
}

TEST(EditorHistory, UndoFollowsTheCreditToTheSlotItWasSavedInto) {
    EditorGame e;
    e.g().campaign.NoSlotCredit = -30;
    e.PlaceAt(0, 0, 0, kEdGun);  // no-slot credit -10
    // A first save hands the no-slot credit to its slot.
    e.g().campaign.SlotCredit[7] = e.g().campaign.NoSlotCredit;
    // The credit moves to the slot, so the undo must find -10 there and lower it by 20 to -30. A
    // step that remembered which counter it had been booked to would change the emptied one
    // instead.
    e.g().campaign.NoSlotCredit = 0;
    e.g().campaign.CurrentSlot = 7;
    ASSERT_TRUE(zv::UndoEdit(e.g()));
    EXPECT_EQ(e.g().campaign.SlotCredit[7], -30);
    EXPECT_EQ(e.g().campaign.NoSlotCredit, 0);
    EXPECT_EQ(e.g().run.Funds, 1000);
}

TEST(EditorHistory, UndoingARemovalNeedsTheMoney) {
    EditorGame e;
    e.PlaceAt(0, 0, 0, kEdEngine);
    e.RemoveAt(0, 0, 0);
    e.g().run.Funds = 29;  // spent elsewhere since
    e.messages.clear();
    // Bringing the engine back costs its price of 30 again. The refused undo must keep its step,
    // because the same step succeeds below once the funds reach 30.
    EXPECT_FALSE(zv::UndoEdit(e.g()));
    EXPECT_FALSE(e.Present(0, 0, 0));
    EXPECT_EQ(e.g().run.Funds, 29);
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0], "資金が不足しています。");
    e.g().run.Funds = 30;
    EXPECT_TRUE(zv::UndoEdit(e.g()));
    EXPECT_TRUE(e.Present(0, 0, 0));
    EXPECT_EQ(e.g().run.Funds, 0);
}

TEST(EditorInput, KeysWheelAndUndo) {
    EditorGame e(
        "2 wheel -1\n"                                        // towards the player: row 0
        "4 button left down\n5 button left up\n"              // place
        "7 key T down\n8 key T up\n"                          // snap off
        "10 key LCONTROL down\n11 key Z down\n12 key Z up\n"  // undo
        "14 key Y down\n15 key Y up\n16 key LCONTROL up\n"    // redo
        "18 key Z down\n19 key Z up\n");                      // Z alone does nothing
    // Snapping starts on, so that the T press shows as a change to 0.
    e.ed().SnapToFace = 1;
    struct Seen {
        int selected, snap;
        bool present;
    };
    std::vector<Seen> seen;
    // The script's last event is at frame 19, so 22 frames play all of it.
    for (int f = 0; f < 22; ++f) {
        e.kit().Flip();
        e.kit().ProcessMessages();
        zv::ReadKeys(e.g(), e.g().keys);
        e.LookDownInto(2, 2, 2);  // with no block the snap mode also takes the reach point's cell
        zv::EditingInput(e.g());
        seen.push_back({e.ed().SelectedBlock, e.ed().SnapToFace, e.Present(2, 2, 2)});
    }
    // The first frame comes before the wheel event and shows the state the editor starts in.
    EXPECT_EQ(seen.front().selected, -1);
    EXPECT_EQ(seen.back().selected, kEdHull);
    EXPECT_EQ(seen.front().snap, 1);
    EXPECT_EQ(seen.back().snap, 0);
    EXPECT_TRUE(seen.back().present);
    // Runs of equal values are folded into one, leaving just the changes. If Z without the control
    // key also undid, a fifth value would follow the redo.
    std::vector<bool> presence;
    for (const Seen& s : seen)
        if (presence.empty() || presence.back() != s.present) presence.push_back(s.present);
    EXPECT_EQ(presence, (std::vector<bool>{false, true, false, true})) << "placed, undone, redone";
    // The undo refunds the hull and the redo charges it again, so one price of 5 is missing in the
    // end.
    EXPECT_EQ(e.g().run.Funds, 995);
}

TEST(EditorCursor, TheCubeStandsAtTheTarget) {
    EditorGame e;
    e.dir.Write("cursor.mqo", EditorBoxMqo(-5.0f, 5.0f));
    e.g().media.cursorCube = e.kit().LoadModel("cursor.mqo");
    ASSERT_NE(e.g().media.cursorCube, kit::kInvalid);
    // The cube must follow the ship: column 3 is 90 along z, and with the ship at 600 that makes
    // 690. Layer 1 and row 2 give 30 and 60, as the ship is not moved along those axes.
    e.ship().position[2] = 600.0f;
    e.Target(1, 2, 3);
    zv::DrawCursorCube(e.g());
    const kit::Vec3 p = e.kit().ModelPosition(e.g().media.cursorCube);
    EXPECT_FLOAT_EQ(p.x, 30.0f);
    EXPECT_FLOAT_EQ(p.y, 60.0f);
    EXPECT_FLOAT_EQ(p.z, 690.0f);
}

}  // namespace
