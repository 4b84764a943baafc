// The settings screens: two pages of six rows over "SettingMenu.png", changed with the arrow keys,
// the mouse and the arrow buttons, and the work done when they close.
#include "campaign/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/assets.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/settings.h"
#include "app/spine.h"
#include "battle/battle_sound.h"
#include "battle/hud.h"
#include "ship/assembly.h"

namespace zv {
namespace {

// Runs the settings panel as a loop of its own: each frame reads the keys, lets Input change the
// settings, draws and flips. Changes go straight into g.settings, so leaving with Escape keeps
// them just as the back row does. StepSetting and ToggleSetting hold the value rules, while the
// screen class adds sounds and immediate effects. After the loop CloseSettings saves, reads back
// and applies the settings; a quit from the game skips that step.
const char* const kPanelImage = "Media\\IMG\\Menu\\SettingMenu.png";
// The leading blanks place each arrow over its hit box, as both strings are drawn from the same x.
// A change here needs the matching change in LayoutSettings.
const char* const kIncrease[2] = {"　　　　　　△", "　　　　　　▲"};     // [mouse over it]
const char* const kDecrease[2] = {"　　　　　　　▽", "　　　　　　　▼"};  // [mouse over it]
const char* const kPlateStyles[3] = {"艦名表示：一式", "艦名表示：二式", "艦名表示：三式"};

const kit::Colour kHelp = kit::Rgb(230, 220, 170);

// Returns a reference so that ToggleSetting can write through it. Any item outside 0 to 2 lands on
// Sfx, so callers check the range first.
int& PageTwoValue(Settings& s, int item) {
    switch (item) {
    case 0: return s.KillCam;
    case 1: return s.Anime;
    case 2: return s.Zizido;
    default: return s.Sfx;
    }
}

// The cast only serves to share the switch above; the value is copied out and nothing is written.
int PageTwoValue(const Settings& s, int item) { return PageTwoValue(const_cast<Settings&>(s), item); }

// Steps an int within least..most; a value at (or beyond) the end it moves towards stays.
SettingStep StepInt(int& value, int direction, int least, int most) {
    // A value outside the range moves back to its near end: with a most of 100, 130 stepped down
    // becomes 129 and is clamped to 100, while 130 stepped up is left alone.
    if ((direction > 0 && value >= most) || (direction < 0 && value <= least)) return SettingStep::AtLimit;
    value = std::clamp(value + direction, least, most);
    return SettingStep::Changed;
}

// Frees the picture however Run is left. The kit may have ended during the loop, hence the test
// before the delete.
struct PanelImage {
    Game& g;
    int image = kit::kInvalid;
    ~PanelImage() {
        if (g.kit.Initialised()) g.kit.DeleteImage(image);
    }
};

class SettingsScreen {
public:
    SettingsScreen(Game& game, int liveWorld) : g(game), live_(liveWorld == 1), l_(LayoutSettings()) {}
    void Run();

private:
    Game& g;
    bool live_;
    SettingsLayout l_;
    int page_ = 1;
    // Stays within 0 to SettingsItems - 1, because Draw uses it as an index into the rows without
    // a test.
    int selection_ = 0;
    int frame_ = 0;
    int glow_ = 128, glowDir_ = 4;
    int lastMouseX_ = -1, lastMouseY_ = -1;
    // The right button as it was a frame ago, to tell a new press from one that is held.
    bool rightWas_ = false;
    bool done_ = false;

    void Input();
    void Step(int item, int direction);
    void Toggle(int item);
    void Choose(int item);
    void Draw(int panel);
    int RowAt(int x, int y) const;
};

// Gives -1 in the gaps too: rows are 44 high and 56 apart, which leaves 12 pixels between them.
int SettingsScreen::RowAt(int x, int y) const {
    for (int i = 0; i < SettingsItems; ++i)
        if (l_.row[i].Contains(x, y)) return i;
    return -1;
}

// The setting is changed first and then applied, so the apply calls see the new value. At a limit
// nothing has changed and they are skipped. The plate style, item 3, has no effect until
// CloseSettings reloads the plate images.
void SettingsScreen::Step(int item, int direction) {
    Settings& s = g.settings;
    switch (StepSetting(s, item, direction)) {
    case SettingStep::Changed:
        PlayInterfaceSound(g, g.assets.clickSound);
        break;
    case SettingStep::AtLimit:
        PlayInterfaceSound(g, g.assets.refusalChime);
        return;
    case SettingStep::None:
        return;
    }
    if (item == 0 || item == 1) {
        ApplyMediaVolumes(g);
        ApplyInterfaceVolumes(g);
    } else if (item == 2) {
        ApplyViewSettings(g);  // the 3D view behind the panel shows the new distance at once
    }
}

void SettingsScreen::Toggle(int item) {
    // The two rows that are not values are refused here and make no sound.
    if (!ToggleSetting(g.settings, item)) return;
    PlayInterfaceSound(g, g.assets.clickSound);
    if (item != 3) return;
    // The blocks' loops belong to a running battle: they start and stop with the option at once.
    if (g.settings.Sfx == 0) StopBlockSounds(g);
    else if (live_) StartBlockSounds(g);
}

// On page 1 a value row does nothing here, since its value moves by steps. On page 2 choosing a
// value row flips it.
void SettingsScreen::Choose(int item) {
    if (item == SettingsBack) {
        PlayInterfaceSound(g, g.assets.confirmSound);
        done_ = true;
    } else if (item == SettingsNextPage) {
        PlayInterfaceSound(g, g.assets.confirmSound);
        page_ = page_ == 1 ? 2 : 1;
        // The other page starts at its top row, not on the row that switched pages.
        selection_ = 0;
    } else if (page_ == 2) {
        Toggle(item);
    }
}

void SettingsScreen::Input() {
    const KeyCounters& k = g.keys;
    const bool right = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    // MouseButtons reports a button for as long as it is held, so the press is found by comparing
    // with the last frame.
    const bool rightPressed = right && !rightWas_;
    rightWas_ = right;
    // Closing comes first and ends the input of this frame, so no value changes on the way out.
    if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X) || rightPressed) {
        done_ = true;
        return;
    }
    // The row under a moving mouse becomes the selection; a still mouse leaves the keys in charge.
    const int mx = k.mouseX, my = k.mouseY;
    if (mx != lastMouseX_ || my != lastMouseY_) {
        const int under = RowAt(mx, my);
        if (under >= 0 && under != selection_) {
            selection_ = under;
            PlayInterfaceSound(g, g.assets.clickSound);
        }
        lastMouseX_ = mx;
        lastMouseY_ = my;
    }
    // Adding SettingsItems before the subtraction keeps the remainder from going negative: with
    // six rows, up from row 0 gives (0 + 6 - 1) % 6 = 5.
    if (k.Pressed(kit::key::UP)) selection_ = (selection_ + SettingsItems - 1) % SettingsItems;
    if (k.Pressed(kit::key::DOWN)) selection_ = (selection_ + 1) % SettingsItems;
    if (k.Pressed(kit::key::UP) || k.Pressed(kit::key::DOWN)) PlayInterfaceSound(g, g.assets.clickSound);

    const bool confirm = k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER) || k.Pressed(kit::key::Z);
    if (page_ == 1) {
        if (selection_ < SettingsValueItems) {
            if (SettingsRepeats(k.key[kit::key::RIGHT])) Step(selection_, +1);
            if (SettingsRepeats(k.key[kit::key::LEFT])) Step(selection_, -1);
        }
        // The arrow buttons go by the pointer and not by the selected row, and repeat while the
        // button is held, like the keys.
        if (SettingsRepeats(k.leftButton)) {
            for (int i = 0; i < SettingsValueItems; ++i) {
                if (l_.increase[i].Contains(mx, my)) Step(i, +1);
                if (l_.decrease[i].Contains(mx, my)) Step(i, -1);
            }
        }
        // Returning here keeps a mouse click in the same frame from also acting on the page just
        // switched to.
        if (confirm && selection_ >= SettingsNextPage) return Choose(selection_);
    } else {
        // With two states both arrow keys do the same. Pressed is used instead of the repeat test,
        // so holding a key does not flip the option back and forth.
        if (selection_ < SettingsValueItems && (k.Pressed(kit::key::RIGHT) || k.Pressed(kit::key::LEFT) ||
                                                 k.Pressed(kit::key::SPACE)))
            return Toggle(selection_);
        if (confirm) return Choose(selection_);
    }
    // On page 1 a click on a value row is left to the arrow buttons above; on page 2 the whole row
    // is the button.
    if (k.leftButton == 1) {
        const int row = RowAt(mx, my);
        if (row >= SettingsNextPage || (page_ == 2 && row >= 0)) Choose(row);
    }
}

void SettingsScreen::Draw(int panel) {
    g.kit.Clear();
    // Drawn after the clear and before the panel, so the battle shows behind it and moves on with
    // each frame of this loop.
    if (live_ && Hooks().liveWorldFrame) Hooks().liveWorldFrame(g);
    // The + 1 makes the first frame faintly visible instead of empty; full strength comes at frame
    // SettingsFadeFrames - 1, and the minimum holds it there.
    const int alpha = std::min(255, (frame_ + 1) * 255 / SettingsFadeFrames);
    g.kit.SetBlend(kit::Blend::Alpha, alpha);
    if (panel != kit::kInvalid) g.kit.DrawImage(0, 0, panel, true);
    const KeyCounters& k = g.keys;
    const int font = g.fonts.MainFont;
    for (int i = 0; i < SettingsItems; ++i) {
        const Rect& r = l_.row[i];
        g.kit.DrawString(l_.textX, r.y + 12, SettingsItemText(g.settings, page_, i), colour::White, font, colour::Black);
        if (page_ == 1 && i < SettingsValueItems) {
            const bool up = l_.increase[i].Contains(k.mouseX, k.mouseY);
            const bool down = l_.decrease[i].Contains(k.mouseX, k.mouseY);
            g.kit.DrawString(l_.arrowX, r.y + 12, kIncrease[up ? 1 : 0], colour::LightBlue, font, colour::Black);
            g.kit.DrawString(l_.arrowX, r.y + 12, kDecrease[down ? 1 : 0], colour::LightBlue, font, colour::Black);
        }
    }
    const Rect& s = l_.row[selection_];
    // Blue swings less than red and green, so the frame goes from grey (128, 128, 128) to pale
    // yellow (255, 255, 191).
    const kit::Colour pulse = kit::Rgb(glow_, glow_, glow_ / 2 + 64);
    g.kit.DrawBox(s.x + 2, s.y + 2, s.x + s.w - 2, s.y + s.h - 2, pulse, false);
    // A second outline one pixel further in makes the frame two pixels thick.
    g.kit.DrawBox(s.x + 3, s.y + 3, s.x + s.w - 3, s.y + s.h - 3, pulse, false);
    const std::vector<std::string> help = SettingsHelpText(page_, selection_);
    const int helpFont = g.fonts.SmallFont != kit::kInvalid ? g.fonts.SmallFont : font;
    // Two lines are centred on the place of one: with helpY 499 they start at 491 and 508, while a
    // single line stays at 499.
    const int lineStep = help.size() > 1 ? 17 : 0;
    int y = l_.helpY - lineStep / 2;
    for (const std::string& line : help) {
        g.kit.DrawString(l_.helpX, y, line, kHelp, helpFont, colour::Black);
        y += lineStep;
    }
    // Restores plain drawing, so the fade does not carry over into what is drawn next.
    g.kit.SetBlend(kit::Blend::None, 255);
}

// The mouse position and cursor state found at the start are put back at the end.
void SettingsScreen::Run() {
    int mouseX = 400, mouseY = 300;
    g.kit.GetMouse(mouseX, mouseY);
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    PanelImage panel{g, g.kit.LoadImage(kPanelImage)};
    // Read before the loop, so a right button already down when the screen opens does not close it
    // at once.
    rightWas_ = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    lastMouseX_ = mouseX;
    lastMouseY_ = mouseY;
    while (!done_) {
        HandleCloseRequest(g);  // returns when the player stays
        // Tested straight after the close request, so a quit leaves before any more input or
        // drawing.
        if (g.run.GameState == Quit || g.run.KitEnded) break;
        ReadKeys(g, g.keys);
        Input();
        Draw(panel.image);
        g.kit.Flip();
        ++frame_;
        glow_ += glowDir_;
        // At either end the value is clamped and the direction turns. From 128 the 32nd step gives
        // 256, cut to 255, and 32 steps down give 127, raised to 128, so a full pulse takes 64
        // frames.
        if (glow_ >= 255 || glow_ <= 128) {
            glow_ = std::clamp(glow_, 128, 255);
            glowDir_ = -glowDir_;
        }
    }
    g.kit.SetMouse(mouseX, mouseY);
    // The key record gets the restored position as well, so it agrees with where the pointer now
    // is.
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
    SetCursorVisible(g, cursorWas);
}

}  // namespace

SettingStep StepSetting(Settings& s, int item, int direction) {
    if (direction == 0) return SettingStep::None;
    // Only the sign of the direction counts; +5 moves one step, the same as +1.
    const int d = direction > 0 ? 1 : -1;
    switch (item) {
    case 0: return StepInt(s.BgmVolume, d, 0, 100);
    case 1: return StepInt(s.SeVolume, d, 0, 100);
    case 2: {
        // Comparing and clamping cannot repair a NaN, so a distance that is not finite becomes the
        // largest one first. A step up then reports the limit, and a step down starts from there.
        if (!std::isfinite(s.ViewFar)) s.ViewFar = ViewFarMost;
        if ((d > 0 && s.ViewFar >= ViewFarMost) || (d < 0 && s.ViewFar <= ViewFarLeast)) return SettingStep::AtLimit;
        s.ViewFar = std::clamp(s.ViewFar + d * ViewFarStep, ViewFarLeast, ViewFarMost);
        // The fog has to follow the distance: at 8000 it ends at 7900, just before the drawing
        // does. ResetForLoad uses the same margin of 100.
        s.FogEnd = s.ViewFar - 100.0f;
        return SettingStep::Changed;
    }
    case 3: return StepInt(s.NameType, d, 0, 2);
    default: return SettingStep::None;
    }
}

bool ToggleSetting(Settings& s, int item) {
    if (item < 0 || item >= SettingsValueItems) return false;
    int& value = PageTwoValue(s, item);
    // Any value other than 0 counts as on, so a stored 5 becomes 0 and then 1.
    value = value == 0 ? 1 : 0;
    return true;
}

std::string SettingsItemText(const Settings& s, int page, int item) {
    char text[96] = "";
    if (item == SettingsBack) return "戻る";
    if (page == 1) {
        switch (item) {
        case 0: std::snprintf(text, sizeof text, "音楽の音量　　　:%d", s.BgmVolume); break;
        case 1: std::snprintf(text, sizeof text, "効果音/環境音の音量　　:%d", s.SeVolume); break;
        case 2: std::snprintf(text, sizeof text, "最大描画距離　　:%.1f", static_cast<double>(s.ViewFar)); break;
        // A style outside 0 to 2 shows the first name, which keeps the index inside the table.
        case 3: return kPlateStyles[s.NameType >= 0 && s.NameType <= 2 ? s.NameType : 0];
        case SettingsNextPage: return "次の項目へ";
        default: break;
        }
        return text;
    }
    // The range is tested before the value is read, since PageTwoValue would answer with Sfx for
    // the rows below.
    const bool on = item >= 0 && item < SettingsValueItems && PageTwoValue(s, item) != 0;
    switch (item) {
    case 0: return on ? "射弾観測：有効" : "射弾観測：無効";
    case 1: return on ? "モーション：有効" : "モーション：無効";
    case 2: return on ? "軌跡：有効" : "軌跡：無効";
    case 3: return on ? "環境音：有効" : "環境音：無効";
    case SettingsNextPage: return "前の項目へ";
    default: return "";
    }
}

// Each string is one drawn line. A row without help gives an empty list, and Draw then writes
// nothing.
std::vector<std::string> SettingsHelpText(int page, int item) {
    if (page == 1) {
        switch (item) {
        case 0: return {"音楽の音量を0-100の範囲で調節します。"};
        case 1: return {"効果音/環境音の音量を0-100の範囲で調節します。"};
        case 2: return {"描画する距離を5000-10000の範囲で調節します。", "＊描画する距離が長いほど処理が増加します。"};
        default: return {};
        }
    }
    switch (item) {
    case 1: return {"一部ブロックの動きの有無　無効の場合 動作が軽くなります。"};
    case 2: return {"船の軌跡表示 無効にした場合　動作が軽くなります。"};
    case 3: return {"主機関等のブロックが発する音の有無　無効の場合", "動作が軽くなります。 音量は効果音と共有"};
    default: return {};
    }
}

// The argument counts how long the input has been held: it acts on the first count, pauses until
// SettingsRepeatAfter is passed, then acts on each call.
bool SettingsRepeats(int held) { return held == 1 || held > SettingsRepeatAfter; }

SettingsLayout LayoutSettings() {
    SettingsLayout l;
    // The rows start at y 150, 206 and so on; the sixth runs from 430 to 474, which leaves the
    // help text at 499 clear below it.
    for (int i = 0; i < SettingsItems; ++i) l.row[i] = {140, 150 + 56 * i, 520, 44};
    l.textX = 165;
    l.arrowX = 470;  // six full-width blanks (20 px each) put "▲" at 590 and seven put "▼" at 610
    for (int i = 0; i < SettingsValueItems; ++i) {
        // The two boxes touch without overlapping, 590 to 610 and 610 to 630, so a click counts
        // for one arrow.
        l.increase[i] = {l.arrowX + 120, l.row[i].y + 8, 20, 28};
        l.decrease[i] = {l.arrowX + 140, l.row[i].y + 8, 20, 28};
    }
    l.helpX = 160;
    l.helpY = 499;
    return l;
}

void CloseSettings(Game& g, int online) {
    (void)online;  // network seats get their players' plates once fleet rooms build them; until then every slot is a plain one
    // Limits only the style handed to the image loader; NameType itself is saved as it stands.
    const int style = std::clamp(g.settings.NameType, 0, 2);
    ReloadPlateImages(g, style);
    // Must come before ReadSettings below, which would otherwise replace the player's changes with
    // the older file.
    SaveSettings(g);
    SpendInput(g.keys);
    for (int slot = 0; slot < ShipSlotCount; ++slot) BuildNamePlate(g, g.ships[slot].name, slot, -1, 0);
    // Blocks are drawn animated or plain by Anime as they are drawn; the file read back is what holds.
    ReadSettings(g.settings, g.credentials);
    // Applied after the read, so the view and the volumes match the values that were read back.
    ApplyViewSettings(g);
    ApplyMediaVolumes(g);
    ApplyInterfaceVolumes(g);
}

void ShowSettings(Game& g, int liveWorld, int online) {
    // Without a running kit the loop could neither draw nor read input, so nothing is opened or
    // saved.
    if (g.run.KitEnded || !g.kit.Initialised()) return;
    {
        SettingsScreen screen(g, liveWorld);
        screen.Run();
    }
    // When the game is ending, the changes are not written here and no plates are rebuilt.
    if (g.run.GameState == Quit || g.run.KitEnded) return;
    CloseSettings(g, online);
}

void InstallSettingsScreen(Game& g) {
    (void)g;
    // Opened from a battle the battle's world runs on behind the panel; from the harbor it does not.
    Hooks().openSettings = [](Game& game, bool online) {
        // A frame hook that is set means a battle is running, so the panel is drawn over it.
        ShowSettings(game, Hooks().liveWorldFrame ? 1 : 0, online ? 1 : -1);
    };
}

}  // namespace zv
