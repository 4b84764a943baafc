// The block list window: the category buttons, a page of available block types with their models
// turning in the cells, page buttons, and the information panel of the block under the mouse.
#include "harbor/block_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/assets.h"
#include "app/game.h"
#include "app/screen.h"
#include "app/screen_draw.h"
#include "app/settings.h"
#include "app/spine.h"
#include "data/block_table.h"
#include "harbor/block_info.h"
#include "ship/assembly.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {
namespace {

constexpr const char* kWindowImage = "Media\\IMG\\Menu\\BlockList.png";
constexpr const char* kCategoryBar = "普通　　砲塔　　主機関　司令部　弾薬庫　燃料槽　特殊";
// Serves as the separator between labels. The bar holds runs of two as well as single ones, and
// CategoryLabels treats a run as one gap.
constexpr std::string_view kWideSpace = "　";
constexpr int kColumns = 5;
// With exactly 25 entries the buttons already show while Pages() is still 1; the clamp in ShowPage
// then keeps either button on page 0.
constexpr int kPageButtonsFrom = 25;      // entries from which the page buttons are offered
// About 419 frames make one full turn.
constexpr float kTurnPerFrame = 0.015f;   // radians a frame
constexpr float kModelScale = 0.01f;      // of the row's own scale
constexpr float kHiddenFrameOpacity = 0.65f;
constexpr float kModelDistance = 2.4f;    // from the list's eye: a block of 30 units stands about 60 pixels tall
constexpr int kPanelLineStep = 20;

const kit::Colour kBrass = kit::Rgb(198, 164, 92);
const kit::Colour kNavy = kit::Rgb(14, 26, 52);
const kit::Colour kWell = kit::Rgb(6, 12, 30);

// The category bar's seven labels, each to be centred on its button.
std::vector<std::string> CategoryLabels() {
    std::vector<std::string> labels;
    std::string_view rest = kCategoryBar;
    while (!rest.empty()) {
        const std::size_t gap = util::FindText(rest, kWideSpace);
        // A gap at position 0 is the second space of a pair, so it is dropped without adding an
        // empty label. The last label has no gap after it and takes the rest of the text.
        if (gap != 0) labels.emplace_back(rest.substr(0, gap == std::string_view::npos ? rest.size() : gap));
        if (gap == std::string_view::npos) break;
        rest.remove_prefix(gap + kWideSpace.size());
    }
    return labels;
}

// A line cut into pieces no wider than `width`, never inside a character.
std::vector<std::string> FitToWidth(Game& g, const std::string& line, int width, int font) {
    // Greedy: characters join the piece until the next one would make it too wide, and that
    // character then starts a new piece.
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t at = 0; at < line.size();) {
        // At least one byte is taken each time; a length of 0 would keep the loop on the same spot
        // for ever.
        const std::size_t length = std::max<std::size_t>(1, util::CharacterLength(line, at));
        const std::string next = piece + line.substr(at, length);
        // The first character of a piece is accepted whatever its width, so a very narrow width
        // gives one character a piece rather than empty pieces.
        if (!piece.empty() && g.kit.StringWidth(next, font) > width) {
            pieces.push_back(piece);
            piece = line.substr(at, length);
        } else {
            piece = next;
        }
        at += length;
    }
    // An empty line still yields one empty piece and so keeps its own row in the panel.
    if (!piece.empty() || pieces.empty()) pieces.push_back(piece);
    return pieces;
}

// Position in the list divided by the page size: index 27 is on page 1. A row that is not listed,
// or no selection, gives page 0.
int PageOf(const std::vector<int>& entries, int row) {
    const auto at = std::find(entries.begin(), entries.end(), row);
    return at == entries.end() ? 0 : static_cast<int>(at - entries.begin()) / BlockListPageSize;
}

// Runs the list as a modal loop: Run saves the view, fills the page, then repeats Input and Draw
// until done_ is set or the game ends. Choose replaces entries_ and ShowPage rebuilds models_, so
// that models_[s] belongs to entries_[FirstOnPage() + s]. DrawModels relies on that pairing, so a
// change of category or page has to go through these two.
class BlockListScreen {
public:
    explicit BlockListScreen(Game& game) : g(game), labels_(CategoryLabels()) {}
    ~BlockListScreen() { ReleaseModels(); }
    // The screen owns its model copies; a second object with the same handles would delete them
    // twice.
    BlockListScreen(const BlockListScreen&) = delete;
    BlockListScreen& operator=(const BlockListScreen&) = delete;

    void Run();

private:
    Game& g;
    std::vector<std::string> labels_;
    int category_ = 0;
    int page_ = 0;
    std::vector<int> entries_;
    std::vector<int> models_;  // copies of the page's models, one a cell
    float turn_ = 0.0f;
    int backdrop_ = kit::kInvalid;
    int panel_ = kit::kInvalid;
    bool done_ = false;

    // Rounds up: 26 entries give (26 + 24) / 25 = 2 pages. An empty category still counts as one
    // page, which keeps the clamp range in ShowPage valid.
    int Pages() const { return std::max(1, (static_cast<int>(entries_.size()) + BlockListPageSize - 1) / BlockListPageSize); }
    bool PageButtons() const { return static_cast<int>(entries_.size()) >= kPageButtonsFrom; }
    int FirstOnPage() const { return page_ * BlockListPageSize; }
    // On page 1 of a 30-entry list this is 5; cells beyond it are blank and do not react to the
    // mouse.
    int OnPage() const { return std::clamp(static_cast<int>(entries_.size()) - FirstOnPage(), 0, BlockListPageSize); }

    void Choose(int category, int page);
    void ShowPage(int page);
    void ReleaseModels();
    int SlotAt(int x, int y) const;
    void Input();
    void Draw();
    void DrawModels();
    void DrawPanel(int row);
};

void BlockListScreen::Choose(int category, int page) {
    category_ = category;
    // Has to be replaced before ShowPage, which takes the page count and the rows from it.
    entries_ = BlockListEntries(g, category);
    ShowPage(page);
}

void BlockListScreen::ShowPage(int page) {
    // Callers may pass a page outside the list: the page buttons simply ask for one less or one
    // more, and at either end the same page is shown again.
    page_ = std::clamp(page, 0, Pages() - 1);
    ReleaseModels();
    for (int s = 0; s < OnPage(); ++s) {
        const BlockDef* b = FindBlock(g, entries_[static_cast<std::size_t>(FirstOnPage() + s)]);
        // The cell works on a copy because scale, opacity, rotation and position are changed for
        // the list, while the block table keeps its own model.
        const int copy = b && b->Model != kit::kInvalid ? g.kit.DuplicateModel(b->Model) : kit::kInvalid;
        if (copy != kit::kInvalid) {
            const float scale = b->Scale * kModelScale;
            g.kit.SetModelScale(copy, {scale, scale, scale});
            g.kit.SetModelOpacity(copy, b->FirstFrameVisible == 0 ? kHiddenFrameOpacity : 1.0f);
        }
        // Pushed even when there is no copy, so that later models keep the index of their cell.
        models_.push_back(copy);
    }
}

void BlockListScreen::ReleaseModels() {
    // Once the kit has shut down the handles are only forgotten, not deleted.
    if (g.kit.Initialised())
        for (int m : models_) g.kit.DeleteModel(m);
    models_.clear();
}

int BlockListScreen::SlotAt(int x, int y) const {
    for (int s = 0; s < OnPage(); ++s)
        if (BlockListEntryCell(s).Contains(x, y)) return s;
    return -1;
}

// One press does one thing: each branch returns once it has acted, so a click that changes the
// page is not tested against the new page's cells.
void BlockListScreen::Input() {
    const KeyCounters& k = g.keys;
    if (k.Pressed(kit::key::X) || k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::B)) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        done_ = true;
        return;
    }
    // The counter is 1 only in the first frame of a press, so holding the button does not turn
    // page after page.
    if (k.leftButton != 1) return;
    const int mx = k.mouseX, my = k.mouseY;
    for (int c = 0; c < BlockListCategories; ++c) {
        if (BlockListCategoryButton(c).Contains(mx, my)) {
            PlayInterfaceSound(g, g.assets.clickSound);
            Choose(c, 0);
            return;
        }
    }
    if (PageButtons()) {
        const bool back = BlockListPreviousButton().Contains(mx, my);
        if (back || BlockListNextButton().Contains(mx, my)) {
            PlayInterfaceSound(g, g.assets.clickSound);
            ShowPage(page_ + (back ? -1 : 1));
            return;
        }
    }
    const int slot = SlotAt(mx, my);
    if (slot < 0) return;
    // The table row is stored, not the cell, so the choice outlasts page changes. The window stays
    // open after it.
    g.harbor.editor.SelectedBlock = entries_[static_cast<std::size_t>(FirstOnPage() + slot)];
    g.harbor.editor.infoFrames = HarborInfoFrames;
    PlayInterfaceSound(g, g.assets.confirmSound);
}

// The models stand in front of the list's own eye, each on the ray through its cell.
void BlockListScreen::DrawModels() {
    const kit::Vec3 eye{0.0f, 0.0f, 0.0f};
    g.kit.SetCamera(eye, {0.0f, -0.35f, 1.0f});
    for (int s = 0; s < static_cast<int>(models_.size()); ++s) {
        const int m = models_[static_cast<std::size_t>(s)];
        if (m == kit::kInvalid) continue;
        const Rect cell = BlockListEntryCell(s);
        // Depth 0 is the near end of the ray through the cell's middle column, 30 pixels below its
        // top and so above the name bar that starts at 56.
        const kit::Vec3 onNear = g.kit.ScreenToWorld({static_cast<float>(cell.x + cell.w / 2),
                                                      static_cast<float>(cell.y + 30), 0.0f});
        kit::Vec3 ray = onNear - eye;
        const float length = kit::Length(ray);
        // Written as a negated test so that a NaN length is skipped too, not just zero.
        if (!(length > 0.0f)) continue;
        // Every model stands at the same distance from the eye, whichever cell it is in.
        ray = ray * (kModelDistance / length);
        // Turn about the model's own middle.
        kit::Vec3 lo, hi;
        kit::Vec3 mid{0.0f, 0.0f, 0.0f};
        const BlockDef* b = FindBlock(g, entries_[static_cast<std::size_t>(FirstOnPage() + s)]);
        // The same factor ShowPage gave the copy, needed to bring the middle of the bounds to the
        // drawn size: bounds from 0 to 30 at 0.01 have their middle at 0.15.
        const float scale = b ? b->Scale * kModelScale : kModelScale;
        if (g.kit.ModelBounds(m, lo, hi)) mid = (lo + hi) * (0.5f * scale);
        const float c = std::cos(turn_), sn = std::sin(turn_);
        // The middle is turned by the same angle as the model and then subtracted from its
        // position. Without this, a model whose origin is off centre would swing around the cell
        // instead of turning on the spot.
        const kit::Vec3 turned{mid.x * c + mid.z * sn, mid.y, -mid.x * sn + mid.z * c};
        g.kit.SetModelRotation(m, {0.0f, turn_, 0.0f});
        g.kit.SetModelPosition(m, eye + ray - turned);
        g.kit.DrawModel(m);
    }
}

void BlockListScreen::DrawPanel(int row) {
    const std::vector<std::string> lines = BlockPanelLines(g, row);
    const Rect p = BlockPanelRect(g.keys.mouseX, g.keys.mouseY);
    g.kit.SetBlend(kit::Blend::Alpha, 200);
    g.kit.DrawBox(p.x, p.y, p.x + p.w, p.y + p.h, colour::White, true);
    // Only the fill is translucent; blending is reset before the border and the text are drawn.
    g.kit.SetBlend(kit::Blend::None, 255);
    g.kit.DrawBox(p.x, p.y, p.x + p.w, p.y + p.h, colour::Black, false);
    // A line wider than the panel goes on below; what does not fit in the panel is left out.
    const int room = (p.h - 10) / kPanelLineStep;
    // Counts pieces, not lines. A panel 280 high has room for (280 - 10) / 20 = 13.
    int drawn = 0;
    for (const std::string& line : lines)
        for (const std::string& piece : FitToWidth(g, line, p.w - 20, g.fonts.MainFont))
            if (drawn < room) g.kit.DrawString(p.x + 10, p.y + 8 + kPanelLineStep * drawn++, piece, colour::Black, g.fonts.MainFont);
}

// Paints from back to front: backdrop, window, name bars, models, names, buttons, and last the
// hover frame and panel, which must lie over everything else. The models go between the bars and
// the names so that they cannot hide the text.
void BlockListScreen::Draw() {
    g.kit.Clear();
    if (backdrop_ != kit::kInvalid) g.kit.DrawImage(0, 0, backdrop_, false);
    if (panel_ != kit::kInvalid) {
        g.kit.DrawImage(0, 0, panel_, true);
    } else {
        // Without the window's image: a plain panel with plain cells.
        g.kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kNavy, true);
        for (int s = 0; s < BlockListPageSize; ++s) {
            const Rect r = BlockListEntryCell(s);
            g.kit.DrawBox(r.x + 3, r.y + 3, r.x + r.w - 3, r.y + r.h - 3, kWell, true);
        }
    }
    const KeyCounters& k = g.keys;
    const int small = g.fonts.SmallFont != kit::kInvalid ? g.fonts.SmallFont : g.fonts.MainFont;
    for (int s = 0; s < OnPage(); ++s) {
        const Rect r = BlockListEntryCell(s);
        const bool selected = entries_[static_cast<std::size_t>(FirstOnPage() + s)] == g.harbor.editor.SelectedBlock;
        const int bar = selected ? g.assets.barLit : g.assets.barPlain;
        if (bar != kit::kInvalid)
            g.kit.DrawStretched(r.x + 6, r.y + 56, r.x + r.w - 6, r.y + r.h - 4, bar, true);
        else
            g.kit.DrawBox(r.x + 6, r.y + 56, r.x + r.w - 6, r.y + r.h - 4, selected ? kBrass : kNavy, true);
    }
    DrawModels();
    for (int s = 0; s < OnPage(); ++s) {
        const Rect r = BlockListEntryCell(s);
        const BlockDef* b = FindBlock(g, entries_[static_cast<std::size_t>(FirstOnPage() + s)]);
        if (!b) continue;
        // The length is bounded by the array, as a name may fill it without a terminating zero.
        const std::string name(b->Name, strnlen(b->Name, sizeof b->Name));
        const int w = g.kit.StringWidth(name, small);
        g.kit.DrawString(r.x + (r.w - w) / 2, r.y + 59, name, colour::White, small, colour::Black);
    }
    // The labels come from cutting a string, so their number is checked as well as the number of
    // buttons.
    for (int c = 0; c < BlockListCategories && c < static_cast<int>(labels_.size()); ++c) {
        const Rect r = BlockListCategoryButton(c);
        DrawCentredText(g, r, labels_[static_cast<std::size_t>(c)], c == category_ ? kit::Rgb(246, 222, 150) : colour::White);
        if (c == category_) DrawFrame(g, r, kBrass, 1);
        else if (r.Contains(k.mouseX, k.mouseY)) DrawFrame(g, r, colour::White);
    }
    if (PageButtons()) {
        for (const Rect& r : {BlockListPreviousButton(), BlockListNextButton()}) {
            g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, kNavy, true);
            DrawFrame(g, r, r.Contains(k.mouseX, k.mouseY) ? colour::White : kBrass);
        }
        DrawCentredText(g, BlockListPreviousButton(), "前へ");
        DrawCentredText(g, BlockListNextButton(), "次へ");
        char pages[32];
        std::snprintf(pages, sizeof pages, "%d / %d", page_ + 1, Pages());
        DrawEdgedText(g, 275, 532, pages);
    }
    const int hover = SlotAt(k.mouseX, k.mouseY);
    if (hover >= 0) {
        DrawFrame(g, BlockListEntryCell(hover), colour::White, -3);
        DrawPanel(entries_[static_cast<std::size_t>(FirstOnPage() + hover)]);
    }
}

void BlockListScreen::Run() {
    if (g.run.KitEnded || !g.kit.Initialised()) return;
    int mouseX = 400, mouseY = 300;
    g.kit.GetMouse(mouseX, mouseY);
    const kit::Vec3 eyeWas = g.kit.CameraEye(), targetWas = g.kit.CameraTarget();
    // Taken before the first Draw clears the screen, so the picture from before the window opened
    // stays behind it.
    backdrop_ = g.kit.CaptureScreen();
    panel_ = g.kit.LoadImage(kWindowImage);
    g.run.CursorShown = 1;
    SetCursorVisible(g, true);
    const BlockDef* selected = FindBlock(g, g.harbor.editor.SelectedBlock);
    const int category = selected ? BlockListCategory(selected->Kind) : 0;
    // A selected block of a kind above 5 has category -1, which falls back to the first one. This
    // call also fills entries_, which PageOf searches next.
    Choose(std::max(category, 0), 0);
    ShowPage(PageOf(entries_, g.harbor.editor.SelectedBlock));
    // The list is lit and clear of fog, close to its own eye.
    g.kit.SetCameraNearFar(0.1f, 100.0f);
    g.kit.SetFog(false);
    g.kit.SetLighting(true);
    g.kit.SetDefaultLight(true);
    while (!done_) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        // QuitGame can return with the game going on, so the state decides whether the loop ends.
        if (g.run.GameState == Quit || g.run.KitEnded) break;
        ReadKeys(g, g.keys);
        Input();
        if (done_) break;
        Draw();
        g.kit.Flip();
        // Kept within one turn, since an ever-growing float would lose the precision of the small
        // step.
        turn_ = std::fmod(turn_ + kTurnPerFrame, 6.2831853f);
    }
    SpendInput(g.keys);
    ReleaseModels();
    // Without a running kit there are no images to delete and no view to restore.
    if (!g.kit.Initialised()) return;
    g.kit.DeleteImage(backdrop_);
    g.kit.DeleteImage(panel_);
    // The loop used its own clipping range, fog and lighting, so the view settings are applied
    // again before the camera goes back.
    ApplyViewSettings(g);
    g.kit.SetCamera(eyeWas, targetWas);
    g.run.CursorShown = 0;
    SetCursorVisible(g, false);
    g.kit.SetMouse(mouseX, mouseY);
    // The key state still holds the pointer's place in the list, so it is set to match the
    // restored mouse.
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
}

}  // namespace

// Kind -2 gives 6, kind 5 gives 5, and kind 6 or above gives -1, which matches no category and so
// is never listed.
int BlockListCategory(int kind) {
    if (kind < 0) return BlockListCategories - 1;
    return kind < BlockListCategories - 1 ? kind : -1;
}

std::vector<int> BlockListEntries(const Game& g, int category) {
    std::vector<int> rows;
    if (category < 0 || category >= BlockListCategories) return rows;
    for (int i = 0; i < BlockCount(g); ++i) {
        const BlockDef* b = FindBlock(g, i);
        // The unlock test is the same one the wheel's choice uses in the editor, so both offer
        // blocks by one rule.
        if (b && BlockListCategory(b->Kind) == category && b->UnlockLevel <= g.run.SeaLevel) rows.push_back(i);
    }
    return rows;
}

void BlockListWindow(Game& g) {
    BlockListScreen screen(g);
    screen.Run();
}

Rect BlockListCategoryButton(int category) { return {10 + 100 * category, 55, 90, 35}; }

Rect BlockListEntryCell(int slot) {
    // Slot 7 is column 2 of row 1, at (330, 190).
    return {50 + 140 * (slot % kColumns), 110 + 80 * (slot / kColumns), 140, 80};
}

Rect BlockListPreviousButton() { return {105, 525, 70, 35}; }
Rect BlockListNextButton() { return {185, 525, 70, 35}; }

Rect BlockPanelRect(int mouseX, int mouseY) {
    // With the mouse at (700, 500) the wanted corner (716, 516) is pulled back to (460, 320), and
    // the panel then lies under the pointer.
    const int x = std::clamp(mouseX + 16, 0, kit::kScreenWidth - BlockPanelWidth);
    const int y = std::clamp(mouseY + 16, 0, kit::kScreenHeight - BlockPanelHeight);
    return {x, y, BlockPanelWidth, BlockPanelHeight};
}

}  // namespace zv
