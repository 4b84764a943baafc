// The block list: categories, the rows a level makes available, and the window driven by a scripted
// mouse on the headless kit (pages, categories, selection, the panel and closing).
#include "harbor/block_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harbor/block_fixture.h"
#include "kit/headless/headless_backend.h"
#include "kit/model/model_docs.h"
#include "support/script.h"
#include "util/cp932.h"

namespace {

using zvtest::Click;
using zvtest::Tap;
using zvtest::U8;

// Moves the mouse without pressing a button, for tests where hovering alone must have an effect.
std::string Mouse(int frame, int x, int y) {
    return std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(BlockList, CategoryOfEachKind) {
    const struct {
        // Kinds 0 to 5 are their own category, negative kinds share category 6, and kinds above 5
        // belong to none, given as -1.
        int kind, category;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {-1, 6}, {-5, 6}, {6, -1}, {99, -1}};
    for (const auto& c : cases) EXPECT_EQ(zv::BlockListCategory(c.kind), c.category) << "kind " << c.kind;
}

TEST(BlockList, EntriesAreTheAvailableRowsOfACategoryInTableOrder) {
    zvtest::HeadlessGame h("", false);
    zv::Game& g = h.g();
    const struct {
        // The expected lists hold positions in this array. At level 3, category 0 takes rows 0, 2
        // and 7: a level equal to the sea level is enough and a negative one counts as reached,
        // while row 3 with level 4 waits. Kinds -2 and -7 meet in category 6, and row 8 of kind 8
        // appears nowhere.
        int kind, level;
    } rows[] = {{0, 0}, {1, 0}, {0, 3}, {0, 4}, {-2, 1}, {1, 3}, {-7, 0}, {0, -5}, {8, 0}};
    for (const auto& r : rows) zvtest::AddBlock(g, {.kind = r.kind, .level = r.level});
    g.run.SeaLevel = 3;
    EXPECT_EQ(zv::BlockListEntries(g, 0), (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(zv::BlockListEntries(g, 1), (std::vector<int>{1, 5}));
    EXPECT_EQ(zv::BlockListEntries(g, 6), (std::vector<int>{4, 6}));
    EXPECT_TRUE(zv::BlockListEntries(g, 2).empty());
    // Row 8 has the category -1, yet asking for -1 must not return it.
    EXPECT_TRUE(zv::BlockListEntries(g, -1).empty());
    EXPECT_TRUE(zv::BlockListEntries(g, 7).empty());
    g.run.SeaLevel = 4;
    EXPECT_EQ(zv::BlockListEntries(g, 0), (std::vector<int>{0, 2, 3, 7}));
}

TEST(BlockList, ThePanelStaysOnTheScreen) {
    const struct {
        // The panel sits 16 pixels right of and below the mouse, then is held inside the 800 x 600
        // screen. From x = 700 it would start at 716 but stops at 800 - 340 = 460; from y = 500 it
        // stops at 600 - 280 = 320; and -50 + 16 = -34 becomes 0.
        int mx, my, x, y;
    } cases[] = {{100, 100, 116, 116}, {700, 100, 460, 116}, {100, 500, 116, 320}, {799, 599, 460, 320}, {-50, -50, 0, 0}};
    for (const auto& c : cases) {
        const zv::Rect r = zv::BlockPanelRect(c.mx, c.my);
        EXPECT_EQ(r.x, c.x) << c.mx << "," << c.my;
        EXPECT_EQ(r.y, c.y) << c.mx << "," << c.my;
        EXPECT_EQ(r.w, 340);
        EXPECT_EQ(r.h, 280);
    }
}

// Drives the window with a script fixed in advance. Start comes first, since the other helpers
// reach through the game it creates; then the rows and the selection are set, and BlockListWindow
// runs until the script closes it. The checks afterwards read the selection, the frame count and
// the draw log.
class Window : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        // Replaces the game of an earlier call, so a test that loops over cases begins each with a
        // fresh table and draw log.
        game = std::make_unique<zvtest::HeadlessGame>(script);
        Backend().recordDraws = true;
    }
    zv::Game& g() { return game->g(); }
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()); }
    // Looks through the whole log, not just the last frame, and needs the complete string to
    // match: a text drawn in pieces is not found by its full wording.
    bool Drew(const std::string& utf8) {
        for (const auto& op : Backend().drawLog)
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && op.text == utf8) return true;
        return false;
    }
    // Adds rows with consecutive indexes after those already there, so the order of the calls
    // decides which index a test expects.
    void Rows(int count, int kind, int level = 0) {
        for (int i = 0; i < count; ++i) zvtest::AddBlock(g(), {.kind = kind, .level = level});
    }

    std::unique_ptr<zvtest::HeadlessGame> game;
};

TEST_F(Window, AClickOnTheSecondPageSelectsThatEntryAndXCloses) {
    // A page holds 25 entries, so cell 2 of the second page is 25 + 2 = 27. The Escape at frame
    // 200 is a fallback: if X failed to close the window, the run would still end and the frame
    // count below would report it.
    Start(Click(10, zv::BlockListNextButton()) + Click(20, zv::BlockListEntryCell(2)) + Tap(30, "X") + Tap(200, "ESCAPE"));
    Rows(30, 0);
    // The clicks in the script move the mouse away from here; the window must put it back on
    // closing, which the last two checks confirm.
    g().kit.SetMouse(321, 123);
    zv::BlockListWindow(g());
    EXPECT_EQ(g().harbor.editor.SelectedBlock, 27);
    EXPECT_LT(game->kit().FrameCount(), 40u) << "X closed the window";
    EXPECT_TRUE(Drew(U8(u8"前へ")));
    EXPECT_TRUE(Drew(U8(u8"次へ")));
    EXPECT_FALSE(Backend().cursorShown);
    int x = 0, y = 0;
    game->kit().GetMouse(x, y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
}

TEST_F(Window, OpensOnTheCategoryAndPageOfTheSelectionAndTheButtonsChooseAnother) {
    // Rows: 0..26 normal, 27 and 29 turrets, 28 a turret not yet available, 30 and 31 special.
    struct Case {
        const char* what;
        int selected;
        std::string clicks;
        int chosen;
    };
    // Row 26 lies on the second page, whose cell 0 is row 25. The available turrets are 27 and 29,
    // so cell 1 gives 29 and cell 2 is empty and leaves the selection as it was. The special rows
    // are 30 and 31, so cell 1 there gives 31.
    const Case cases[] = {
        {"the turrets, from a turret", 29, Click(10, zv::BlockListEntryCell(1)), 29},
        {"the second page of normal rows", 26, Click(10, zv::BlockListEntryCell(0)), 25},
        {"back to the first page", 26, Click(10, zv::BlockListPreviousButton()) + Click(20, zv::BlockListEntryCell(3)), 3},
        {"the previous button on the first page stays there", 2,
         Click(10, zv::BlockListPreviousButton()) + Click(20, zv::BlockListEntryCell(4)), 4},
        {"the special button", 0, Click(10, zv::BlockListCategoryButton(6)) + Click(20, zv::BlockListEntryCell(1)), 31},
        {"a cell without an entry", 27, Click(10, zv::BlockListEntryCell(2)), 27},
        {"no selection opens on the normal rows", -1, Click(10, zv::BlockListEntryCell(6)), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B at frame 200 only ends the run if Escape at 40 did not; the limit of 50 frames tells
        // the two apart.
        Start(c.clicks + Tap(40, "ESCAPE") + Tap(200, "B"));
        Rows(27, 0);
        Rows(1, 1);
        Rows(1, 1, 5);
        Rows(1, 1);
        Rows(1, -1);
        Rows(1, -4);
        // Set before the window opens, because the starting category and page follow from it.
        g().harbor.editor.SelectedBlock = c.selected;
        zv::BlockListWindow(g());
        EXPECT_EQ(g().harbor.editor.SelectedBlock, c.chosen);
        EXPECT_LT(game->kit().FrameCount(), 50u) << "Escape closed the window";
    }
}

TEST_F(Window, PageButtonsOnlyFromTwentyFiveEntries) {
    // The buttons appear once a page is full, at 25 entries, although a second page would need 26.
    // Had the next button moved on to an empty page, the click on cell 0 would have found no entry
    // there.
    for (int count : {24, 25}) {
        SCOPED_TRACE(count);
        // With 25 entries there is no second page: the next button leaves the first one in place.
        Start(Click(10, zv::BlockListNextButton()) + Click(20, zv::BlockListEntryCell(0)) + Tap(30, "B") +
              Tap(200, "ESCAPE"));
        Rows(count, 0);
        zv::BlockListWindow(g());
        EXPECT_EQ(g().harbor.editor.SelectedBlock, 0);
        EXPECT_EQ(Drew(U8(u8"次へ")), count == 25);
        EXPECT_LT(game->kit().FrameCount(), 40u) << "B closed the window";
    }
}

TEST_F(Window, TheEntryUnderTheMouseIsDescribed) {
    const zv::Rect cell = zv::BlockListEntryCell(1);
    Start(Mouse(10, cell.x + 5, cell.y + 5) + Tap(20, "ESCAPE"));
    zvtest::AddBlock(g(), {.name = "Plate"});
    zvtest::AddBlock(g(), {.name = "Boiler", .kind = 0, .weight = 12.0f, .price = 77});
    zv::BlockListWindow(g());
    EXPECT_TRUE(Drew(U8(u8"名称:Boiler")));
    EXPECT_TRUE(Drew(U8(u8"価格:77")));
    EXPECT_TRUE(Drew(U8(u8"重量:12.0t")));
    EXPECT_FALSE(Drew(U8(u8"名称:Plate"))) << "only the entry under the mouse";
}

TEST_F(Window, ALineWiderThanThePanelGoesOnBelowWithinIt) {
    const zv::Rect cell = zv::BlockListEntryCell(0);
    Start(Mouse(10, cell.x + 5, cell.y + 5) + Tap(20, "ESCAPE"));
    const std::string line = U8(u8"艦の骨格を成す最も基本的な構造材であり、全ての艦はこれで組まれる。");
    zvtest::AddBlock(g(), {.name = "Hull", .description = "艦の骨格を成す最も基本的な構造材であり、全ての艦はこれで組まれる。|二行目"});
    zv::BlockListWindow(g());
    // The last frame's strings that belong to the description's first line, in order.
    const auto& log = Backend().drawLog;
    // These point into the draw log, which stays unchanged after the window has returned.
    std::vector<const kit::HeadlessBackend::DrawOp*> last;
    // The name is the panel's first line, so starting over whenever it turns up leaves the strings
    // from the last drawing of the panel onwards.
    for (const auto& op : log)
        if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && op.text == U8(u8"名称:Hull")) last.clear(), last.push_back(&op);
        else if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && !last.empty()) last.push_back(&op);
    std::string joined;
    int pieces = 0;
    for (const auto* op : last) {
        // Keeps only strings that are part of the long line; the price, the weight and the second
        // description line drop out here.
        if (line.find(op->text) == std::string::npos || op->text.empty()) continue;
        joined += op->text;
        ++pieces;
        // The log holds UTF-8 but the width is measured on CP932 text, hence the conversion. The
        // limit of 320 is 20 less than the panel's width of 340.
        EXPECT_LE(game->kit().StringWidth(util::Utf8ToCp932(op->text), g().fonts.MainFont), 320) << op->text;
    }
    // Joined in drawing order, the pieces must give the line back exactly, so the wrap may not
    // lose, repeat or reorder a character.
    EXPECT_EQ(joined, line);
    EXPECT_GE(pieces, 2);
    EXPECT_TRUE(Drew(U8(u8"二行目")));
}

TEST_F(Window, EveryAvailableEntryOfThePageDrawsItsModelEachFrame) {
    Start(Tap(12, "ESCAPE"));
    // Written after Start, which creates the game's folder, and before LoadModel reads it below.
    game->dir.Write("cube.mqo", zvtest::MqoDoc(zvtest::CubeObject("obj1", {0.0f, 0.0f, 0.0f}, 15.0f)));
    Rows(3, 0);
    Rows(1, 0, 9);  // not yet available
    Rows(1, 2);     // another category
    // The hidden rows get a model too, so drawing one of them by mistake would raise the count
    // above three a frame.
    for (zv::BlockDef& d : g().tables.blocks.defs) d.Model = game->kit().LoadModel("cube.mqo");
    zv::BlockListWindow(g());
    const auto frames = static_cast<int>(game->kit().FrameCount());
    // Without this the comparison below could hold trivially, with no frames and no draws.
    EXPECT_GT(frames, 5);
    EXPECT_EQ(Backend().modelDraws, 3 * frames);
}

}  // namespace
