// The account screen: the ID and password fields, the two remember boxes, and the submit, switch and
// back buttons with their questions; the server's own refusal text is shown as it comes.
#include "online/account_screen.h"

#include <string>

#include "app/assets.h"
#include "app/game.h"
#include "app/panel_button.h"
#include "app/screen.h"
#include "app/settings.h"
#include "app/spine.h"
#include "kit/platform.h"
#include "online/online_look.h"
#include "online/server_answer.h"
#include "util/cp932.h"

namespace zv {
namespace {

constexpr int kIdBytes = 18;        // nine full-width characters
constexpr int kPasswordBytes = 8;   // half-width only
constexpr int kShortestPassword = 4;
const kit::Colour kNote = kit::Rgb(170, 180, 200);

// The values from IdField on are indexes into the rectangle list in Screen::Under, so both must
// keep the same order; None is -1 to stay outside it.
enum Element { None = -1, IdField, PasswordField, RememberId, RememberPassword, Submit, Toggle, Back };

// Owns the two kit text fields and deletes them when the Screen goes away, whichever way Run was
// left.
struct Fields {
    Game& g;
    int id = kit::kInvalid;
    int password = kit::kInvalid;
    ~Fields() {
        // Run can end because the kit did, so the destructor first asks whether the kit is still
        // up.
        if (!g.kit.Initialised()) return;
        g.kit.ActivateTextInput(kit::kInvalid);
        g.kit.DeleteTextInput(id);
        g.kit.DeleteTextInput(password);
    }
};

// One visit to the account screen. Run repeats input and drawing; Input finds the element and
// passes it to Act, which changes the mode, a setting or the typing field, or submits. The visit
// ends when result_ is no longer negative or the kit has ended.
class Screen {
public:
    // calls_ is a reference, so the caller's AccountCalls must outlive this object.
    Screen(Game& game, int mode, const AccountCalls& calls) : g(game), mode_(mode), calls_(calls), fields_{game} {}
    bool Run();

private:
    Game& g;
    int mode_;
    const AccountCalls& calls_;
    AccountLayout l_ = LayoutAccount();
    Fields fields_;
    int typing_ = kit::kInvalid;  // the field that has the keyboard
    int result_ = -1;             // 1 with an account, 0 left without one
    ButtonGlow glow_;

    // typing_ mirrors the kit's active field. Changing the keyboard only through Type and
    // StopTyping keeps the two in step for Input and DrawField.
    void Type(int field) {
        g.kit.ActivateTextInput(field);
        typing_ = field;
    }
    void StopTyping() {
        g.kit.ActivateTextInput(kit::kInvalid);
        typing_ = kit::kInvalid;
    }
    Element Under() const;
    void Act(Element e);
    void Input();
    void Opening();
    void SubmitForm();
    void Create(const std::string& id, const std::string& password);
    void LogIn(const std::string& id, const std::string& password);
    void Draw(Element under);
    void DrawCheck(const Rect& r, std::string_view label, bool on);
    void DrawField(const Rect& r, int field, bool hidden);
    void CheckClose() {
        if (g.kit.ProcessMessages() == 0) return;
        // Remembered first because StopTyping clears typing_; the field is released while the quit
        // question is up and gets the keyboard back afterwards.
        const int was = typing_;
        StopTyping();
        QuitGame(g, 0, "");  // returns when the player stays
        if (was != kit::kInvalid) Type(was);
    }
};

// Tests the mouse position against the rectangles in the order of Element, so index 0 is IdField
// and index 6 is Back.
Element Screen::Under() const {
    const int x = g.keys.mouseX, y = g.keys.mouseY;
    const Rect* rects[] = {&l_.idField, &l_.passwordField, &l_.rememberId, &l_.rememberPassword,
                           &l_.submit,  &l_.toggle,        &l_.back};
    for (int i = 0; i < 7; ++i) {
        if (rects[i]->Contains(x, y)) return static_cast<Element>(i);
    }
    return None;
}

// Introduces the ID and offers the web page, only when the screen was entered to create an
// account; switching to that mode later does not bring it up.
void Screen::Opening() {
    if (mode_ != AccountCreate) return;
    ShowMessage(g, "Qoz! IDを作成して下さい。|Qoz! IDとは、オンラインで|プレイする際に必要な物です。|"
                   "今後他にもQoz! IDを利用した|ゲームを公開するかもしれません。");
    if (ShowMessage(g, "Qoz! IDに関する詳しい情報は|詳細はWebサイトに記載しています。|Webサイトを開きますか？",
                    DialogYesNo) != AnswerYes) {
        return;
    }
    // Without an accountPage callback the address stays empty, which leads to the same message as
    // an opener that fails to start.
    const std::string page = calls_.accountPage ? calls_.accountPage(g) : std::string();
    // The page is our own game server's; the desktop's opener shows it in the player's browser.
    if (page.empty() || !kit::StartProgram("/usr/bin/xdg-open", {page})) {
        ShowMessage(g, "Webサイトを開けませんでした。");
    }
}

// Carries out a click or key on an element. It is reached from Input only, after any typing has
// been stopped.
void Screen::Act(Element e) {
    switch (e) {
        case IdField: return Type(fields_.id);
        case PasswordField: return Type(fields_.password);
        case RememberId:
        case RememberPassword: {
            // Binds to the setting that belongs to the box, so one piece of code flips either.
            // Only the value in memory changes here.
            int& flag = e == RememberId ? g.settings.SaveId : g.settings.SavePw;
            flag = flag ? 0 : 1;
            PlayInterfaceSound(g, g.assets.clickSound);
            return;
        }
        case Submit: return SubmitForm();
        case Toggle: {
            const bool creating = mode_ == AccountCreate;
            if (ShowMessage(g, creating ? "別の作成済みIDでログインしますか？" : "新規にIDを作成しますか？", DialogYesNo) ==
                AnswerYes) {
                // Draw, the question for Back and SubmitForm all read mode_, so the switch takes
                // effect at once; the typed ID and password stay in their fields.
                mode_ = creating ? AccountLogIn : AccountCreate;
            }
            return;
        }
        case Back: {
            const char* ask = mode_ == AccountCreate
                                  ? "IDの新規作成を取り止めますか？|ログインしていない場合|通信を使った機能を|使用出来ません。"
                                  : "ログインを取り止めますか？|ログインしていない場合|通信を使った機能を|使用出来ません。";
            // Any result of 0 or more ends the loop in Run.
            if (ShowMessage(g, ask, DialogYesNo) == AnswerYes) result_ = 0;
            return;
        }
        case None: return;
    }
}

// Checks the ID, then the password; the first one that fails gets a message and the keyboard, and
// nothing is sent.
void Screen::SubmitForm() {
    const std::string id = g.kit.TextInputValue(fields_.id);
    const std::string password = g.kit.TextInputValue(fields_.password);
    if (id.empty()) {
        ShowMessage(g, "名前を入力して下さい。|最低１文字は入力して下さい。");
        return Type(fields_.id);
    }
    // Counts bytes, which equal characters here because the password field takes half-width text
    // only. Three characters are refused, four pass.
    if (password.size() < static_cast<std::size_t>(kShortestPassword)) {
        ShowMessage(g, "パスワードを入力して下さい。");
        return Type(fields_.password);
    }
    mode_ == AccountCreate ? Create(id, password) : LogIn(id, password);
}

// Asks for confirmation, then calls the server. On failure result_ stays -1, so the screen remains
// open with the fields as typed.
void Screen::Create(const std::string& id, const std::string& password) {
    if (ShowMessage(g, "この設定でIDを作成して|よろしいですか？", DialogYesNo) != AnswerYes) return;
    // A missing callback is treated like a failed call; 0 means success.
    if (calls_.createAccount && calls_.createAccount(g, id, password) == 0) {
        // SaveSettings receives only g, so the new ID and password must be in g.settings before it
        // is called.
        util::CopyText(g.settings.OnlineId, id);
        util::CopyText(g.settings.OnlinePassword, password);
        g.run.LoggedIn = 1;
        SaveSettings(g);
        ShowMessage(g, "Qoz! IDを作成しました。");
        result_ = 1;
        return;
    }
    std::string line;
    // Without an answer the general message appears; with one, its first line is shown, and an
    // empty line shows nothing.
    if (!ServerAnswerFirstLine(line)) {
        ShowMessage(g, "IDを正常に作成出来なかった可能性が|あります、再度作成して下さい。");
    } else if (!line.empty()) {
        ShowMessage(g, line);
    }
}

// Unlike Create it asks no question first, and it falls back to the general message for an empty
// answer line too.
void Screen::LogIn(const std::string& id, const std::string& password) {
    // A confirmed log-in stores the ID and the password and writes the settings itself.
    if (calls_.logIn && calls_.logIn(g, id, password) == 0) {
        result_ = 1;
        return;
    }
    std::string line;
    if (ServerAnswerFirstLine(line) && !line.empty()) {
        ShowMessage(g, line);
    } else {
        ShowMessage(g, "正常に接続出来ませんでした。|再度ログインして下さい。");
    }
}

// Has two modes: while a field is being typed in, only its end or a click matters; otherwise a
// click or key acts on the element under the mouse.
void Screen::Input() {
    const KeyCounters& k = g.keys;
    if (typing_ != kit::kInvalid) {
        // The field keeps the keyboard until Enter or Escape ends it, or a click lands elsewhere.
        const int state = g.kit.TextInputState(typing_);
        // Returns at once, so the Enter that closed the field does not also press the element
        // under the mouse in the same frame.
        if (state == kit::kTextDone || state == kit::kTextCancelled) return StopTyping();
        if (k.leftButton == 1) {
            const Element e = Under();
            // Typing stops before Act, so a click on the other field can hand it the keyboard, and
            // a question opened by a button appears with no field active.
            StopTyping();
            if (e != None) Act(e);
        }
        return;
    }
    const Element e = Under();
    // The keys act on whatever the mouse points at, so they do nothing over empty space. Z can
    // serve as a key here because no field is taking letters.
    if (k.leftButton == 1 || k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER) || k.Pressed(kit::key::Z)) {
        Act(e);
    }
}

// The box is a square 6 pixels smaller than the row's height. A row of 30 gives 24, and the mark
// is inset by 4 on each side, leaving 16.
void Screen::DrawCheck(const Rect& r, std::string_view label, bool on) {
    const int box = r.h - 6;
    g.kit.DrawBox(r.x, r.y + 3, r.x + box, r.y + 3 + box, online_look::FieldFill, true);
    g.kit.DrawBox(r.x, r.y + 3, r.x + box, r.y + 3 + box, online_look::Brass, false);
    if (on) g.kit.DrawBox(r.x + 4, r.y + 7, r.x + box - 4, r.y + 3 + box - 4, online_look::FieldText, true);
    g.kit.DrawString(r.x + box + 10, r.y + 3, label, colour::White, g.fonts.SmallFont);
}

void Screen::DrawField(const Rect& r, int field, bool hidden) {
    online_look::DrawFieldBox(g, r, typing_ == field);
    // The caret blinks by frame count: shown for frames 0 to 29, hidden for 30 to 59, and so on.
    const bool caret = typing_ == field && (g.kit.FrameCount() / 30) % 2 == 0;
    if (!hidden) return g.kit.DrawTextInput(field, r.x + 10, r.y + 8, g.fonts.MainFont, online_look::FieldText, caret);
    // The password shows as stars: only its length is seen.
    const std::string stars(g.kit.TextInputValue(field).size(), '*');
    g.kit.DrawString(r.x + 10, r.y + 8, stars + (caret ? "|" : ""), online_look::FieldText, g.fonts.MainFont);
}

// Draws the whole page and flips, so one call gives one finished frame. `under` is passed in so
// that the highlight matches the element Run has just tested for the hover sound.
void Screen::Draw(Element under) {
    const bool creating = mode_ == AccountCreate;
    online_look::DrawPage(g, 100, 70, 700, 530);
    const char* title = creating ? "Qoz! IDの新規作成" : "ログイン";
    // Half the text's width is taken from the middle of the 800-pixel screen: a title 200 wide
    // starts at 300.
    g.kit.DrawString(400 - g.kit.StringWidth(title, g.fonts.MainFont) / 2, 95, title, colour::LightBlue, g.fonts.MainFont);
    g.kit.DrawString(l_.idField.x, l_.idField.y - 28,
                     creating ? "作成するID名を入力して下さい。全角9文字まで" : "ID名を入力して下さい。全角9文字まで",
                     colour::White, g.fonts.SmallFont);
    DrawField(l_.idField, fields_.id, false);
    g.kit.DrawString(l_.passwordField.x, l_.passwordField.y - 46, "パスワードを入力して下さい。英数字、4文字以上8文字まで",
                     colour::White, g.fonts.SmallFont);
    g.kit.DrawString(l_.passwordField.x, l_.passwordField.y - 24, "大文字と小文字は、区別して認識されます。", kNote,
                     g.fonts.SmallFont);
    DrawField(l_.passwordField, fields_.password, true);
    DrawCheck(l_.rememberId, "ID名の保存", g.settings.SaveId != 0);
    DrawCheck(l_.rememberPassword, "パスワードの保存", g.settings.SavePw != 0);
    DrawPanelButton(g, l_.submit, creating ? "作成" : "ログイン", under == Submit, glow_.value);
    DrawPanelButton(g, l_.back, "戻る", under == Back, glow_.value);
    DrawPanelButton(g, l_.toggle, creating ? "ログイン" : "新規作成", under == Toggle, glow_.value);
    // The remember boxes are not panel buttons, so their glowing outline is drawn here.
    if (under == RememberId || under == RememberPassword) {
        const Rect& r = under == RememberId ? l_.rememberId : l_.rememberPassword;
        g.kit.DrawBox(r.x - 3, r.y, r.x + r.w, r.y + r.h, kit::Rgb(glow_.value, glow_.value, glow_.value), false);
    }
    g.kit.Flip();
}

// Sets up the fields, runs the loop and restores the cursor. True only when an account was created
// or logged in to; leaving by Back or the kit ending gives false.
bool Screen::Run() {
    if (g.run.KitEnded || !g.kit.Initialised()) return false;
    fields_.id = g.kit.MakeTextInput(kIdBytes, true, false);
    fields_.password = g.kit.MakeTextInput(kPasswordBytes, true, true);
    g.kit.SetTextInputValue(fields_.id, g.settings.OnlineId);
    // Cuts a stored password to the 8 bytes the field can hold.
    g.kit.SetTextInputValue(fields_.password, std::string(g.settings.OnlinePassword).substr(0, kPasswordBytes));
    // No field has the keyboard at first, which matches typing_ starting as kInvalid; the player
    // has to choose one.
    g.kit.ActivateTextInput(kit::kInvalid);
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    // Puts the page on screen before Opening asks its questions.
    Draw(None);
    Opening();
    SpendInput(g.keys);
    Element lastUnder = None;
    while (result_ < 0 && !g.run.KitEnded) {
        CheckClose();
        ReadKeys(g, g.keys);
        const Element under = Under();
        // Sounds only when the mouse enters an element, not on each frame it rests there. Passing
        // over empty space resets lastUnder, so coming back sounds again.
        if (under != None && under != lastUnder) PlayInterfaceSound(g, g.assets.clickSound);
        lastUnder = under;
        Input();
        // Leaves before another frame of the finished page is drawn.
        if (result_ >= 0) break;
        Draw(under);
        glow_.Advance();
    }
    StopTyping();
    SpendInput(g.keys);
    SetCursorVisible(g, cursorWas);
    return result_ == 1;
}

}  // namespace

// Rectangles are x, y, width, height. The three buttons are 160 wide with gaps of 20, so they span
// 140 to 660 like the fields above them. None of the rectangles overlap, which lets Screen::Under
// take the first hit.
AccountLayout LayoutAccount() {
    AccountLayout l;
    l.idField = {140, 170, 520, 40};
    l.passwordField = {140, 290, 520, 40};
    l.rememberId = {140, 360, 200, 30};
    l.rememberPassword = {400, 360, 240, 30};
    l.submit = {140, 470, 160, 30};
    l.back = {320, 470, 160, 30};
    l.toggle = {500, 470, 160, 30};
    return l;
}

bool AccountScreen(Game& g, int mode, const AccountCalls& calls) {
    // Any mode other than AccountCreate is taken as a log-in, so Screen deals with just these two
    // values.
    Screen screen(g, mode == AccountCreate ? AccountCreate : AccountLogIn, calls);
    return screen.Run();
}

}  // namespace zv
