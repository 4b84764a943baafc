// The file chooser screen: the list, the name field, the file types, keys and mouse, and the answer.
#include "app/file_chooser.h"

#include <algorithm>

#include "app/game.h"
#include "app/screen.h"
#include "app/spine.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr int kNameBytes = 259;  // a whole game path fits
constexpr int kDoubleClickFrames = 30;
constexpr int kWheelRows = 3;
// A message line of 31 bytes or more widens the dialog on each side by bytes * 8 - 240, so a path
// of 48 bytes already adds 144 pixels left and right.
constexpr std::size_t kShownNameBytes = 48;  // longer names are cut in questions

const kit::Colour kPanelFill = kit::Rgb(18, 32, 62);
const kit::Colour kPanelRim = kit::Rgb(196, 164, 92);
const kit::Colour kButtonFill = kit::Rgb(40, 58, 96);
const kit::Colour kWellFill = kit::Rgb(10, 20, 42);
const kit::Colour kCursorFill = kit::Rgb(60, 90, 150);

// Frees the name field and the backdrop however the chooser ends (a quit may unwind through it).
struct Resources {
    Game& g;
    int field = kit::kInvalid;
    int backdrop = kit::kInvalid;
    ~Resources() {
        // A quit may have shut the kit down before the unwinding gets here, and then the handles
        // must not be passed to it any more.
        if (!g.kit.Initialised()) return;
        g.kit.DeleteTextInput(field);
        g.kit.DeleteImage(backdrop);
    }
};

// The chooser's state and its work for one frame. ChooseFile fills in field, filter and folder,
// calls Refresh, then runs Frame and Draw in turn until done is set. Frame reads the keys and the
// mouse, which move the cursor, change the folder or filter, or end in Confirm or Cancel. Only
// Confirm writes result, so whatever else ends the chooser leaves chosen false. Moving onto a file
// in the list copies its name into the field, so files reach Confirm by the same way as typed
// names.
struct Chooser {
    Chooser(Game& game, const FileChooserOptions& options) : g(game), o(options) {}

    Game& g;
    // Held by reference, so the caller's options must outlive the chooser.
    const FileChooserOptions& o;
    FileChooserLayout layout = LayoutFileChooser();
    int field = kit::kInvalid;
    std::string folder;
    std::vector<ChooserEntry> entries;
    // Stays a valid index into o.filters whenever there are filters: ChooseFile clamps the first
    // value and NextFilter wraps around. Patterns and Draw index with it unchecked.
    int filter = 0;
    int cursor = -1;  // the entry picked in the list, -1 none
    int top = 0;      // the first entry shown
    bool listFocus = false;  // Enter acts on the list's folder rather than the typed name
    // HandleKeys compares the field with this to notice typing, so code that changes the field
    // itself must go through SetField.
    std::string lastValue;   // the field as the chooser last saw it
    int lastClickEntry = -1;
    std::uint64_t lastClickFrame = 0;
    bool done = false;
    FileChooserResult result;

    int Font(bool small) const {
        return small && g.fonts.SmallFont != kit::kInvalid ? g.fonts.SmallFont : g.fonts.MainFont;
    }

    std::string Patterns() const {
        if (o.filters.empty()) return {};
        return o.filters[static_cast<std::size_t>(filter)].pattern;
    }

    void SetField(const std::string& value) {
        g.kit.SetTextInputValue(field, value);
        // Reads back what the field really holds rather than keeping value, so that a text the
        // field stored differently is not taken for typing on the next frame.
        lastValue = g.kit.TextInputValue(field);
    }

    // Lists folder again under the current filter. The cursor goes to the entry named selectName,
    // or to none when the name is empty or not in the list. Call it after each change of folder or
    // filter, since cursor and top are indexes into the old entries.
    void Refresh(std::string_view selectName) {
        entries = ListChooserEntries(folder, Patterns());
        cursor = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!selectName.empty() && entries[i].name == selectName) cursor = static_cast<int>(i);
        }
        top = 0;
        ShowCursorRow();
        // The next click counts as a first one, even if it lands on the row number clicked just
        // before in the old list.
        lastClickEntry = -1;
    }

    void ScrollTo(int row) {
        // With 20 entries and 12 rows top can reach 8, which shows entries 8 to 19. With 12
        // entries or fewer it stays 0.
        const int most = std::max(0, static_cast<int>(entries.size()) - FileChooserLayout::kRows);
        top = std::clamp(row, 0, most);
    }

    // Scrolls no further than needed. With top 0 and the cursor on entry 15, top becomes 15 - 12 +
    // 1 = 4 and the entry sits on the last row.
    void ShowCursorRow() {
        if (cursor < 0) return ScrollTo(top);
        if (cursor < top) ScrollTo(cursor);
        if (cursor >= top + FileChooserLayout::kRows) ScrollTo(cursor - FileChooserLayout::kRows + 1);
    }

    // selectName must not point into folder or entries, because both are replaced before the name
    // is looked up. OpenEntry passes a copy for that reason.
    void OpenFolder(std::string path, std::string_view selectName) {
        folder = std::move(path);
        listFocus = false;
        Refresh(selectName);
        PlayInterfaceSound(g, g.assets.clickSound);
    }

    void OpenEntry(int index) {
        const ChooserEntry& e = entries[static_cast<std::size_t>(index)];
        if (e.name == "..") {
            // Back up with the cursor on the folder just left.
            const std::string parent = ParentFolder(folder);
            // From "Data\Ship" the parent is "Data", and skipping its 4 bytes and the separator
            // leaves "Ship". From "Data" the parent is empty and the whole text is the name.
            const std::string left = folder.substr(parent.empty() ? 0 : parent.size() + 1);
            OpenFolder(parent, left);
        } else {
            OpenFolder(util::JoinPath(folder, e.name), {});
        }
    }

    void MoveCursor(int delta) {
        if (entries.empty()) return;
        // With no cursor yet (-1), a step down picks entry 0, and a step up is clamped to entry 0
        // as well.
        cursor = std::clamp(cursor + delta, 0, static_cast<int>(entries.size()) - 1);
        const ChooserEntry& e = entries[static_cast<std::size_t>(cursor)];
        // On a folder the field keeps its text, so a name typed for saving survives a walk through
        // the folders.
        if (!e.folder) SetField(e.name);
        listFocus = true;
        ShowCursorRow();
        PlayInterfaceSound(g, g.assets.clickSound);
    }

    void NextFilter() {
        if (o.filters.size() < 2) return;
        // The typed name is kept, but the list is new, so the cursor is cleared and the view
        // returns to the top.
        filter = (filter + 1) % static_cast<int>(o.filters.size());
        Refresh({});
        PlayInterfaceSound(g, g.assets.clickSound);
    }

    // A message over the chooser; the name field must not take the keys meant for it.
    int Ask(std::string_view text, int kind, int initial) {
        g.kit.ActivateTextInput(kit::kInvalid);
        const int answer = ShowMessage(g, text, kind, initial);
        g.kit.TakeWheel();  // turns of the wheel during the message do not scroll the list
        g.kit.ActivateTextInput(field);
        return answer;
    }

    static std::string Shown(std::string_view path) {
        std::string s(path.substr(0, util::FitBytes(path, kShownNameBytes)));
        // The mark is added only when something was cut off.
        if (s.size() < path.size()) s += "…";
        return s;
    }

    // Decides what Enter, the OK button or a double click does. A folder under the list's cursor
    // is opened while the list has the focus; otherwise the field's text is resolved against the
    // current folder. Each check that fails returns with done still false, so the chooser stays
    // open with the name in the field for correcting.
    void Confirm() {
        if (listFocus && cursor >= 0 && entries[static_cast<std::size_t>(cursor)].folder) return OpenEntry(cursor);
        std::string path;
        const std::string typed = g.kit.TextInputValue(field);
        switch (ResolveTypedName(folder, typed, o.defaultExtension, path)) {
        case kTypedEmpty: return;
        case kTypedRefused:
            Ask("ファイル名が正しくありません。|ゲームフォルダの中の名前を|入力してください。", DialogOk, AnswerYes);
            return;
        case kTypedFolder:
            // The text named a folder and has been used up. Left in the field, it would be
            // resolved again inside the folder just opened.
            SetField({});
            OpenFolder(path, {});
            return;
        default: break;
        }
        // Checked only when opening; confirmOverwrite below counts only when saving.
        if (o.mode == FileChooserMode::Open && o.mustExist && !util::FileExists(path)) {
            Ask(Shown(path) + "|が見つかりません。|ファイル名を確認してください。", DialogOk, AnswerYes);
            return;
        }
        if (o.mode == FileChooserMode::Save) {
            const std::string parent = ParentFolder(path);
            // The name may lead into folders below, as in "New\a.dat", and a save cannot go into
            // one that is missing. An empty parent is the game folder and needs no check.
            if (!parent.empty() && !util::DirectoryExists(parent)) {
                Ask(Shown(parent) + "|というフォルダはありません。", DialogOk, AnswerYes);
                return;
            }
            // The question starts on No, so an Enter pressed from habit does not overwrite.
            // Comparing with AnswerYes also treats the -1 of an ended kit as a refusal.
            if (o.confirmOverwrite && util::FileExists(path) &&
                Ask(Shown(path) + "|は既に存在します。|上書きしますか？", DialogYesNo, AnswerNo) != AnswerYes) {
                return;
            }
        }
        PlayInterfaceSound(g, g.assets.confirmSound);
        result.chosen = true;
        result.path = std::move(path);
        done = true;
    }

    void Cancel() {
        PlayInterfaceSound(g, g.assets.confirmSound);
        done = true;
    }

    void ClickList(int mx, int my) {
        for (int row = 0; row < FileChooserLayout::kRows; ++row) {
            const int index = top + row;
            // Row leaves out the width of the scroll bar, so a click on the bar matches no row.
            if (index >= static_cast<int>(entries.size()) || !layout.Row(row).Contains(mx, my)) continue;
            const ChooserEntry& e = entries[static_cast<std::size_t>(index)];
            const std::uint64_t now = g.kit.FrameCount();
            // A second click on the same entry up to 30 frames later counts: after a click on
            // frame 100, frame 130 still does and frame 131 does not.
            const bool again = index == lastClickEntry && now - lastClickFrame <= kDoubleClickFrames;
            lastClickEntry = index;
            lastClickFrame = now;
            // One click is enough for a folder. Refresh then forgets the click noted above, so the
            // second half of a double click cannot confirm a file in the new list.
            if (e.folder) return OpenEntry(index);
            cursor = index;
            SetField(e.name);
            listFocus = true;
            PlayInterfaceSound(g, g.assets.clickSound);
            if (again) {
                listFocus = false;
                Confirm();
            }
            return;
        }
    }

    void HandleMouse() {
        const int wheel = g.kit.TakeWheel();
        // A positive wheel value moves towards the start, 3 rows a step: from top 9 a value of 2
        // gives 3. The cursor stays where it is and may scroll out of view.
        if (wheel != 0) ScrollTo(top - wheel * kWheelRows);
        // The counter is 1 only on the first frame of a press, so holding the button down does not
        // click again.
        if (g.keys.leftButton != 1) return;
        const int mx = g.keys.mouseX, my = g.keys.mouseY;
        if (layout.list.Contains(mx, my)) return ClickList(mx, my);
        if (layout.filterBox.Contains(mx, my)) return NextFilter();
        if (layout.nameField.Contains(mx, my)) listFocus = false;
        if (layout.okButton.Contains(mx, my)) return Confirm();
        if (layout.cancelButton.Contains(mx, my)) return Cancel();
    }

    // True on the first frame of a press and, after a pause, every fourth frame: 1, 28, 32, 36 and
    // so on.
    static bool Repeats(int held) { return held == 1 || (held > 24 && (held - 24) % 4 == 0); }

    void HandleKeys() {
        const KeyCounters& k = g.keys;
        if (k.Pressed(kit::key::ESCAPE)) return Cancel();
        if (Repeats(k.key[kit::key::UP])) MoveCursor(-1);
        if (Repeats(k.key[kit::key::DOWN])) MoveCursor(1);
        if (Repeats(k.key[kit::key::PGUP])) MoveCursor(-FileChooserLayout::kRows);
        if (Repeats(k.key[kit::key::PGDN])) MoveCursor(FileChooserLayout::kRows);
        if (k.Pressed(kit::key::TAB)) NextFilter();
        // Compared after the cursor keys, whose SetField has already updated lastValue, and before
        // Enter, so that text typed in the same frame is confirmed as a name instead of opening
        // the folder under the cursor.
        const std::string value = g.kit.TextInputValue(field);
        if (value != lastValue) {
            lastValue = value;
            listFocus = false;  // typing takes Enter back to the name
        }
        if (g.kit.TextInputState(field) == kit::kTextDone) {
            // Activated again before Confirm, so that typing can go on if the name is refused and
            // the chooser stays open.
            g.kit.ActivateTextInput(field);
            Confirm();
        }
    }

    void Frame() {
        if (g.kit.ProcessMessages() != 0) {
            // As in Ask, the field gives up the keys while QuitGame runs, and takes them back if
            // that call returns.
            g.kit.ActivateTextInput(kit::kInvalid);
            QuitGame(g, 0, "");
            g.kit.ActivateTextInput(field);
        }
        ReadKeys(g, g.keys);
        HandleKeys();
        if (!done) HandleMouse();
    }

    void DrawFrame(const Rect& r, kit::Colour fill, bool twoRims) {
        g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, fill, true);
        g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, kPanelRim, false);
        if (twoRims) g.kit.DrawBox(r.x + 3, r.y + 3, r.x + r.w - 3, r.y + r.h - 3, kPanelRim, false);
    }

    void Text(int x, int y, std::string_view text, bool small = false) {
        g.kit.DrawString(x, y, text, colour::White, Font(small), colour::Black);
    }

    // The text cut (with "…") to fit a width in pixels.
    std::string Fit(std::string_view text, int width, int font) const {
        std::string s(text);
        // The mark is measured together with the text, and whole characters are removed so that a
        // double-byte one is not split. If nothing fits, the mark alone is returned.
        if (g.kit.StringWidth(s, font) <= width) return s;
        while (!s.empty() && g.kit.StringWidth(s + "…", font) > width) util::PopCharacter(s);
        return s + "…";
    }

    void DrawButton(const Rect& b, std::string_view label, bool lit) {
        DrawFrame(b, lit ? kCursorFill : kButtonFill, false);
        const int tw = g.kit.StringWidth(label, Font(false));
        Text(b.x + (b.w - tw) / 2, b.y + 5, label);
    }

    void DrawList() {
        const Rect& l = layout.list;
        DrawFrame(l, kWellFill, false);
        const int font = Font(false);
        for (int row = 0; row < FileChooserLayout::kRows; ++row) {
            const int index = top + row;
            if (index >= static_cast<int>(entries.size())) break;
            const ChooserEntry& e = entries[static_cast<std::size_t>(index)];
            const Rect r = layout.Row(row);
            if (index == cursor) g.kit.DrawBox(r.x + 1, r.y + 1, r.x + r.w - 1, r.y + r.h - 1, kCursorFill, true);
            if (r.Contains(g.keys.mouseX, g.keys.mouseY)) {
                g.kit.DrawBox(r.x + 1, r.y + 1, r.x + r.w - 1, r.y + r.h - 1, kPanelRim, false);
            }
            if (e.folder) {  // a folder: a brass tab over a brass body
                g.kit.DrawBox(r.x + 8, r.y + 6, r.x + 15, r.y + 9, kPanelRim, true);
                g.kit.DrawBox(r.x + 8, r.y + 9, r.x + 24, r.y + 20, kPanelRim, true);
            }
            const std::string shown = e.name == ".." ? std::string("..（上のフォルダへ）") : e.name;
            Text(r.x + 32, r.y + 2, Fit(shown, r.w - 40, font));
        }
        const int n = static_cast<int>(entries.size());
        if (n > FileChooserLayout::kRows) {
            const Rect& s = layout.scrollBar;
            g.kit.DrawBox(s.x, s.y, s.x + s.w, s.y + s.h, kButtonFill, true);
            // The thumb's share of the bar is the share of entries in view: 24 entries on the 288
            // pixel bar give 144. The floor of 16 keeps it visible in very long lists.
            const int thumb = std::max(16, s.h * FileChooserLayout::kRows / n);
            // top runs from 0 to n - 12, which maps to the free part of the bar. With 24 entries
            // and top 6 that is 144 * 6 / 12 = 72, halfway down. The check on n above keeps the
            // divisor from being zero.
            const int y = s.y + (s.h - thumb) * top / (n - FileChooserLayout::kRows);
            g.kit.DrawBox(s.x + 2, y, s.x + s.w - 2, y + thumb, kPanelRim, true);
        }
    }

    void DrawNameField() {
        const Rect& f = layout.nameField;
        DrawFrame(f, kWellFill, false);
        const int font = Font(false), room = f.w - 14;
        const std::string value = g.kit.TextInputValue(field);
        if (g.kit.StringWidth(value, font) <= room) {
            g.kit.DrawTextInput(field, f.x + 6, f.y + 4, font, colour::White, true);
            return;
        }
        // Too long for the box: show its end, where the typing happens.
        std::size_t from = 0;
        // Drops whole characters from the front until the rest fits, so the drawing never starts
        // in the middle of a double-byte character.
        while (from < value.size() && g.kit.StringWidth(std::string_view(value).substr(from), font) > room) {
            from += util::CharacterLength(value, from);
        }
        const std::string_view tail = std::string_view(value).substr(from);
        g.kit.DrawString(f.x + 6, f.y + 4, tail, colour::White, font);
        // The kit's own drawing of the field is bypassed here, so the caret is drawn by hand
        // behind the last character, 30 frames on and 30 off.
        if ((g.kit.FrameCount() / 30) % 2 == 0) {
            const int x = f.x + 6 + g.kit.StringWidth(tail, font);
            g.kit.DrawBox(x, f.y + 4, x + 1, f.y + 4 + g.kit.FontHeight(font), colour::White, true);
        }
    }

    void Draw(int backdrop) {
        if (backdrop != kit::kInvalid) {
            // The backdrop is laid down anew each frame; otherwise the dimming box below would
            // darken the picture further with each one.
            g.kit.DrawImage(0, 0, backdrop, false);
        } else {
            g.kit.Clear();
        }
        g.kit.SetBlend(kit::Blend::Alpha, 140);
        g.kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour::Black, true);
        // The blend mode stays set in the kit, so it must go back before the panel is drawn, or
        // the panel would be translucent too.
        g.kit.SetBlend(kit::Blend::None, 255);
        const Rect& p = layout.panel;
        DrawFrame(p, kPanelFill, true);
        const int font = Font(false);
        Text(p.x + (p.w - g.kit.StringWidth(o.title, font)) / 2, p.y + 14, o.title);
        const std::string where = "場所：" + (folder.empty() ? std::string("ゲームフォルダ") : folder);
        Text(layout.list.x, layout.list.y - 26, Fit(where, layout.list.w, Font(true)), true);
        DrawList();
        Text(layout.list.x, layout.nameField.y + 5, "ファイル名");
        DrawNameField();
        Text(layout.list.x, layout.filterBox.y + 5, "ファイルの種類");
        DrawFrame(layout.filterBox, kButtonFill, false);
        const std::string label = o.filters.empty() ? std::string("すべてのファイル")
                                                    : o.filters[static_cast<std::size_t>(filter)].label;
        Text(layout.filterBox.x + 6, layout.filterBox.y + 4, Fit(label, layout.filterBox.w - 36, font));
        Text(layout.filterBox.x + layout.filterBox.w - 24, layout.filterBox.y + 4, "▼");
        const int mx = g.keys.mouseX, my = g.keys.mouseY;
        DrawButton(layout.okButton, o.mode == FileChooserMode::Save ? "保存" : "開く", layout.okButton.Contains(mx, my));
        DrawButton(layout.cancelButton, "キャンセル", layout.cancelButton.Contains(mx, my));
        Text(layout.list.x, p.y + p.h - 32, "↑↓：選択　Enter：決定　Tab：種類の切り替え　Esc：キャンセル", true);
        g.kit.Flip();
    }

    // The start folder as a clean game path ("." parts and end separators gone), or the game folder.
    std::string StartFolder() const {
        std::string path;
        // Treated like a name typed in the game folder, so ".." or a missing folder fails the
        // comparison and gives the game folder. An empty option does the same.
        if (ResolveTypedName({}, o.startFolder, {}, path) == kTypedFolder) return path;
        return {};
    }
};

}  // namespace

FileChooserLayout LayoutFileChooser() {
    FileChooserLayout l;
    l.panel = {90, 40, 620, 520};
    // 12 rows of 24 pixels make the list 288 high, from 116 to 404, which leaves 16 pixels above
    // the name field. More or higher rows need the controls below moved.
    l.list = {110, 116, 580, FileChooserLayout::kRows * l.rowHeight};
    l.scrollBar = {l.list.x + l.list.w - 16, l.list.y, 16, l.list.h};
    l.nameField = {262, 420, 300, 30};
    l.filterBox = {262, 462, 300, 30};
    l.okButton = {580, 420, 110, 30};
    l.cancelButton = {580, 462, 110, 30};
    return l;
}

FileChooserResult ChooseFile(Game& g, const FileChooserOptions& o) {
    if (g.run.KitEnded || !g.kit.Initialised()) return {};
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    // Declared before the Chooser and made before any handle exists, so that both handles are
    // released however the function is left.
    Resources res{g};
    res.backdrop = g.kit.CaptureScreen();
    res.field = g.kit.MakeTextInput(kNameBytes, false, false);

    Chooser c(g, o);
    c.field = res.field;
    // An index outside the list is pulled in: 5 with two filters becomes 1.
    c.filter = o.filters.empty() ? 0 : std::clamp(o.filterIndex, 0, static_cast<int>(o.filters.size()) - 1);
    c.folder = c.StartFolder();
    c.SetField(o.initialName);
    // Comes after filter and folder are set, since the listing is built from both.
    c.Refresh({});
    g.kit.ActivateTextInput(c.field);
    ReadKeys(g, g.keys);  // a key still held from the caller does not count as pressed here

    while (!c.done && !g.run.KitEnded) {
        c.Frame();
        if (!c.done) c.Draw(res.backdrop);
    }
    // Once the kit has ended nothing more is asked of it, and even a file already chosen is
    // reported as not chosen.
    if (g.run.KitEnded) return {};
    g.kit.ActivateTextInput(kit::kInvalid);
    // The counterpart of the read before the loop: the press that closed the chooser should not
    // look like a new one to the caller.
    ReadKeys(g, g.keys);
    SetCursorVisible(g, cursorWas);
    return c.result;
}

}  // namespace zv
