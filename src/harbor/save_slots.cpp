// The save slot screen: 27 slots on nine pages of three, each with the ship's name, the data folder
// it was built in and when it was saved; loading a slot into the player's ship with the money of
// the two slots' refund credits, and saving the ship into one.
#include "harbor/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/game.h"
#include "app/panel_button.h"
#include "app/spine.h"
#include "ship/assembly.h"
#include "ship/save_game.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr int kSlideFrames = 20;  // the entries slide in from the right over this many frames
const char* const kScreenImages[2] = {"Media\\IMG\\Menu\\menu2.png", "Media\\IMG\\Menu\\menu3.png"};
const kit::Colour kBrass = kit::Rgb(198, 164, 92);
const kit::Colour kPanel = kit::Rgb(14, 26, 52);
const kit::Colour kEntryFill = kit::Rgb(22, 38, 72);
const kit::Colour kEmptyText = kit::Rgb(170, 176, 190);
const kit::Colour kBadText = kit::Rgb(230, 120, 90);

// The main save and, with a mod folder, the mod save; never in editor mode.
void WriteGameSaves(Game& g) {
    if (g.run.EditorMode) return;
    WriteSave(g, SaveGamePath, false);
    if (std::strcmp(g.run.DataFolder, "Data") != 0) WriteSave(g, util::JoinPath(g.run.DataFolder, "SaveGame.dat"), true);
}

// Reads a slot's file without touching any ship; false when it is no ship file.
bool ParseSlotFile(const Game& g, int slot, ShipFileData& out) {
    std::string bytes;
    if (!util::ReadWholeFile(SlotFilePath(slot), bytes, ShipFileMaxBytes)) return false;
    return ParseShipFile(bytes, nullptr, BlockCount(g), out) == ShipReadOk;
}

class SlotScreen {
public:
    SlotScreen(Game& game, int load) : g(game), load_(load != 0) {}
    int Run();

private:
    Game& g;
    bool load_;
    int page_ = 0;
    int choice_ = 0;  // 0..2 the page's slots, 3 the back button
    int slide_ = 0;   // frames since the page was shown
    int lastMouseX_ = -1, lastMouseY_ = -1;
    bool saved_ = false;
    int result_ = -1;  // set when the screen closes
    SlotEntry entries_[SlotsPerPage];
    ButtonGlow glow_;

    int Slot(int row) const { return page_ * SlotsPerPage + row; }
    void ReadPage() {
        for (int row = 0; row < SlotsPerPage; ++row) entries_[row] = ReadSlotEntry(g, Slot(row));
    }
    void TurnPage(int step);
    void Choose(int row);
    void Input();
    void Draw(int screenImage);
};

void SlotScreen::TurnPage(int step) {
    const int page = page_ + step;
    if (page < 0 || page >= SlotPages) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        return;
    }
    page_ = page;
    slide_ = 0;
    ReadPage();
    PlayInterfaceSound(g, g.assets.clickSound);
}

void SlotScreen::Choose(int row) {
    if (row == SlotsPerPage) {
        PlayInterfaceSound(g, g.assets.confirmSound);
        result_ = saved_ ? 0 : 1;
        return;
    }
    const int slot = Slot(row);
    if (load_) {
        if (LoadFromSlot(g, slot) == 0) result_ = 0;
    } else if (SaveToSlot(g, slot) == 0) {
        saved_ = true;
        ReadPage();
    }
    SpendInput(g.keys);
}

void SlotScreen::Input() {
    const KeyCounters& k = g.keys;
    const SlotLayout l = LayoutSlotScreen(page_);
    if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X)) {
        PlayInterfaceSound(g, g.assets.confirmSound);
        result_ = saved_ ? 0 : 1;
        return;
    }
    if (k.Pressed(kit::key::LEFT)) return TurnPage(-1);
    if (k.Pressed(kit::key::RIGHT)) return TurnPage(1);
    if (k.Pressed(kit::key::UP) || k.Pressed(kit::key::DOWN)) {
        const int step = k.Pressed(kit::key::UP) ? SlotsPerPage : 1;  // over the three slots and the back button
        choice_ = (choice_ + step) % (SlotsPerPage + 1);
        PlayInterfaceSound(g, g.assets.clickSound);
    }
    // The mouse chooses what it moves onto; a still mouse leaves the keys' choice alone.
    const bool moved = k.mouseX != lastMouseX_ || k.mouseY != lastMouseY_;
    lastMouseX_ = k.mouseX;
    lastMouseY_ = k.mouseY;
    int under = -1;
    for (int row = 0; row < SlotsPerPage; ++row)
        if (l.entry[row].Contains(k.mouseX, k.mouseY)) under = row;
    if (l.back.Contains(k.mouseX, k.mouseY)) under = SlotsPerPage;
    if (moved && under >= 0 && under != choice_) {
        choice_ = under;
        PlayInterfaceSound(g, g.assets.clickSound);
    }
    if (k.leftButton == 1) {
        if (l.prev.Contains(k.mouseX, k.mouseY)) return TurnPage(-1);
        if (l.next.Contains(k.mouseX, k.mouseY)) return TurnPage(1);
        if (under >= 0) return Choose(under);
    }
    if (k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER) || k.Pressed(kit::key::Z)) Choose(choice_);
}

void SlotScreen::Draw(int screenImage) {
    const SlotLayout l = LayoutSlotScreen(page_);
    g.kit.Clear();
    if (screenImage != kit::kInvalid) {
        g.kit.DrawImage(0, 0, screenImage, true);
    } else {
        g.kit.DrawBox(60, 40, 740, 560, kPanel, true);
        g.kit.DrawBox(60, 40, 740, 560, kBrass, false);
        const char* heading = load_ ? "艦の読込" : "艦の保存";
        const int w = g.kit.StringWidth(heading, g.fonts.MainFont);
        g.kit.DrawString(400 - w / 2, 58, heading, colour::White, g.fonts.MainFont, colour::Black);
    }
    char pageText[16];
    std::snprintf(pageText, sizeof pageText, "%d/%d", page_ + 1, SlotPages);
    g.kit.DrawString(l.pageX - g.kit.StringWidth(pageText, g.fonts.MainFont), l.pageY, pageText, colour::White,
                     g.fonts.MainFont, colour::Black);

    // Entries come in from the right one after another, slowing as they arrive.
    for (int row = 0; row < SlotsPerPage; ++row) {
        const int t = std::clamp(slide_ - 4 * row, 0, kSlideFrames);
        const int left = kSlideFrames - t;
        const int shift = 800 * left * left / (kSlideFrames * kSlideFrames);
        const Rect& r = l.entry[row];
        const int x = r.x + shift;
        if (screenImage == kit::kInvalid) {
            g.kit.DrawBox(x, r.y, x + r.w, r.y + r.h, kEntryFill, true);
            g.kit.DrawBox(x, r.y, x + r.w, r.y + r.h, kBrass, false);
        }
        // The anchor comes to rest in the round seat at the entry's left.
        if (g.media.anchorIcon != kit::kInvalid)
            g.kit.DrawStretched(x + 10, r.y + 28, x + 54, r.y + 72, g.media.anchorIcon, true);
        const SlotEntry& e = entries_[row];
        const kit::Colour nameColour = !e.present ? kEmptyText : e.readable ? colour::White : kBadText;
        g.kit.DrawString(x + 80, r.y + (e.present ? 24 : 40), SlotNameLine(e), nameColour, g.fonts.MainFont,
                         colour::Black);
        const std::string time = SlotTimeLine(e);
        if (!time.empty()) g.kit.DrawString(x + 80, r.y + 58, time, colour::White, g.fonts.MainFont, colour::Black);
        if (row == choice_ && t == kSlideFrames) {
            const kit::Colour c = kit::Rgb(glow_.value, glow_.value, glow_.value);
            g.kit.DrawBox(r.x - 2, r.y - 2, r.x + r.w + 2, r.y + r.h + 2, c, false);
            g.kit.DrawBox(r.x - 3, r.y - 3, r.x + r.w + 3, r.y + r.h + 3, c, false);
        }
    }
    DrawPanelButton(g, l.back, "戻る", choice_ == SlotsPerPage, glow_.value);
    if (l.prev.w > 0) DrawPanelButton(g, l.prev, "前へ", l.prev.Contains(g.keys.mouseX, g.keys.mouseY), glow_.value);
    if (l.next.w > 0) DrawPanelButton(g, l.next, "次へ", l.next.Contains(g.keys.mouseX, g.keys.mouseY), glow_.value);
    g.kit.Flip();
}

int SlotScreen::Run() {
    if (g.run.KitEnded || !g.kit.Initialised()) return 1;
    const int image = g.kit.LoadImage(kScreenImages[load_ ? 1 : 0]);
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    ReadPage();
    SpendInput(g.keys);  // the keys that opened the screen do not choose in it
    while (result_ < 0) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        if (g.run.KitEnded) break;
        ReadKeys(g, g.keys);
        Input();
        if (result_ >= 0) break;
        Draw(image);
        ++slide_;
        glow_.Advance();
    }
    if (g.kit.Initialised()) g.kit.DeleteImage(image);
    SpendInput(g.keys);
    SetCursorVisible(g, cursorWas);
    return result_ < 0 ? (saved_ ? 0 : 1) : result_;
}

}  // namespace

std::string SlotFilePath(int slot) {
    char path[64];
    std::snprintf(path, sizeof path, "Data\\Ship\\ShipData%d.dat", slot);
    return path;
}

SlotEntry ReadSlotEntry(const Game& g, int slot) {
    SlotEntry e;
    const std::string path = SlotFilePath(slot);
    if (!util::FileExists(path)) return e;
    e.present = true;
    util::LocalStamp stamp;
    if (util::FileWriteTime(path, stamp)) {
        e.dated = true;
        e.year = stamp.year;
        e.month = stamp.month;
        e.day = stamp.day;
        e.hour = stamp.hour;
        e.minute = stamp.minute;
    }
    auto data = std::make_unique<ShipFileData>();
    if (!ParseSlotFile(g, slot, *data)) return e;
    e.readable = true;
    e.name = data->name;
    e.modTag = data->modTag;
    return e;
}

std::string SlotNameLine(const SlotEntry& e) {
    if (!e.present) return "保存されている艦はありません。";
    if (!e.readable) return "艦名：（読み込めない艦です）";
    char text[400];
    if (e.modTag.empty() || e.modTag == "Data") {
        std::snprintf(text, sizeof text, "艦名：%s  Mod:なし", e.name.c_str());
    } else {
        std::snprintf(text, sizeof text, "艦名：%s  Mod:%s", e.name.c_str(), e.modTag.c_str());
    }
    return text;
}

std::string SlotTimeLine(const SlotEntry& e) {
    if (!e.present || !e.dated) return "";
    char text[96];
    std::snprintf(text, sizeof text, "保存日時：%d/%d/%d %02d:%02d", e.year, e.month, e.day, e.hour, e.minute);
    return text;
}

SlotLayout LayoutSlotScreen(int page) {
    SlotLayout l;
    for (int row = 0; row < SlotsPerPage; ++row) l.entry[row] = {100, 150 + 120 * row, 600, 100};
    l.back = {340, 508, 120, 34};
    if (page > 0) l.prev = {110, 508, 120, 34};
    if (page < SlotPages - 1) l.next = {570, 508, 120, 34};
    l.pageX = 700;
    l.pageY = 112;
    return l;
}

int LoadFromSlot(Game& g, int slot) {
    if (slot < 0 || slot >= SaveSlotCount) return 1;
    const std::string path = SlotFilePath(slot);
    if (!util::FileExists(path)) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        return 1;
    }
    // The reader empties the slot before it finds a damaged grid: look at the file first, so that a
    // slot file that does not read leaves the design in the ship as it was.
    auto check = std::make_unique<ShipFileData>();
    const int player = g.run.PlayerShipSlot;
    if (!ParseSlotFile(g, slot, *check) || ReadShipFile(g, nullptr, player, path, 1, 0, 1, 0) != ShipReadOk) {
        ShowMessage(g, "艦の読込に失敗しました");
        return -1;
    }
    DesignFromSlot(g.ships[player], *g.ships.working);
    util::CopyText(g.ships.currentPath, path);
    util::CopyText(g.campaign.ShipPath, path);
    CampaignState& c = g.campaign;
    if (slot != c.CurrentSlot && c.CurrentSlot >= 0 && c.CurrentSlot < SaveSlotCount)
        g.run.Funds += c.SlotCredit[slot] - c.SlotCredit[c.CurrentSlot];
    c.CurrentSlot = slot;
    g.run.ShipUnsaved = 0;
    g.harbor.editor.history.Clear();  // the edits undone from here would be another design's
    WriteGameSaves(g);
    return 0;
}

int SaveToSlot(Game& g, int slot) {
    if (slot < 0 || slot >= SaveSlotCount) return 1;
    const std::string path = SlotFilePath(slot);
    if (util::FileExists(path) && ShowMessage(g, "艦が保存されていますが|上書きしますか？", DialogYesNo, AnswerNo) != AnswerYes)
        return 1;
    util::MakeDirectory("Data\\Ship");
    if (WriteShipFile(g, path, g.run.PlayerShipSlot) != 0) {
        ShowMessage(g, "艦の保存に失敗しました");
        return -1;
    }
    g.run.ShipUnsaved = 0;
    util::CopyText(g.campaign.ShipPath, path);
    CampaignState& c = g.campaign;
    if (c.CurrentSlot == -1) {
        c.SlotCredit[slot] = c.NoSlotCredit;
        c.NoSlotCredit = 0;
    }
    c.CurrentSlot = slot;
    WriteGameSaves(g);
    return 0;
}

int SaveSlotScreen(Game& g, int load) { return SlotScreen(g, load).Run(); }

}  // namespace zv
