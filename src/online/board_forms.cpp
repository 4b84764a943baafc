// The boards' forms: a new text article (title and body) and a search (title term, poster and body
// term), each with its checks, its upload and its cancel question.
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/game.h"
#include "app/panel_button.h"
#include "app/screen.h"
#include "app/spine.h"
#include "online/board_list.h"
#include "online/board_screens.h"
#include "online/online_look.h"
#include "online/server_answer.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zv {
namespace {

// Row pitch shared by Draw and LayoutBoardForm: the body box is 6 * 20 + 14 = 134 high, leaving 7
// above and below its six rows.
constexpr int kLineHeight = 20;
constexpr int kTermBytes = 64;

struct FieldSpec {
    const char* prompt;
    int maxBytes;
    // Draw only tests this for more than 1 and then splits with SplitBoardBody, which always gives
    // BoardBodyLines entries, so a multi-line field has to ask for 6.
    int lines;  // shown as this many lines of even shares
};

// A modal form of text fields with OK and cancel. `submit` answers true when the form is done.
class Form {
public:
    // Takes at most three specs, because Under and Draw index the layout's three-element fields
    // array by spec.
    Form(Game& game, const char* caption, std::vector<FieldSpec> specs, const char* cancelQuestion)
        : g(game), caption_(caption), specs_(std::move(specs)), cancelQuestion_(cancelQuestion),
          l_(LayoutBoardForm(static_cast<int>(specs_.size()))) {}
    // The kit may have ended while the form was up; the handles are then left alone. Otherwise the
    // active input is released before the handles are deleted.
    ~Form() {
        if (!g.kit.Initialised()) return;
        g.kit.ActivateTextInput(kit::kInvalid);
        for (int f : fields_) g.kit.DeleteTextInput(f);
    }
    // Runs until submit answers true (true) or the player cancels (false).
    bool Run(const std::function<bool(Form&)>& submit);
    // A further button below the fields, and a note drawn beside it.
    void AddButton(const char* label, std::function<void(Form&)> action) {
        extraLabel_ = label;
        extra_ = std::move(action);
    }
    std::string note;
    std::string Value(int i) const { return g.kit.TextInputValue(fields_[i]); }
    // Needs the handles that Run makes. A submit check uses it to put the player back into the
    // field that failed.
    void Type(int i) {
        g.kit.ActivateTextInput(fields_[i]);
        typing_ = i;
    }

private:
    Game& g;
    const char* caption_;
    std::vector<FieldSpec> specs_;
    const char* cancelQuestion_;
    // Must stay declared after specs_, whose size it is built from: members are initialised in
    // declaration order.
    BoardFormLayout l_;
    std::vector<int> fields_;
    int typing_ = -1;
    ButtonGlow glow_;
    const char* extraLabel_ = nullptr;
    std::function<void(Form&)> extra_;

    void StopTyping() {
        g.kit.ActivateTextInput(kit::kInvalid);
        typing_ = -1;
    }
    int Under() const;  // field index, 10 OK, 11 cancel, -1 nothing
    void Draw(int under);
};

int Form::Under() const {
    const int x = g.keys.mouseX, y = g.keys.mouseY;
    for (int i = 0; i < static_cast<int>(specs_.size()); ++i) {
        if (l_.fields[i].Contains(x, y)) return i;
    }
    // Button 12 is reported only when extra_ is set, so Run can call extra_ without testing it; an
    // empty std::function would throw.
    if (extra_ && l_.chooseImage.Contains(x, y)) return 12;
    return l_.ok.Contains(x, y) ? 10 : l_.cancel.Contains(x, y) ? 11 : -1;
}

void Form::Draw(int under) {
    online_look::DrawPage(g, 80, 60, 720, 540);
    g.kit.DrawString(400 - g.kit.StringWidth(caption_, g.fonts.MainFont) / 2, 80, caption_, colour::LightBlue,
                     g.fonts.MainFont);
    for (int i = 0; i < static_cast<int>(specs_.size()); ++i) {
        const Rect& r = l_.fields[i];
        g.kit.DrawString(r.x, r.y - 24, specs_[i].prompt, colour::White, g.fonts.SmallFont);
        online_look::DrawFieldBox(g, r, typing_ == i);
        std::string text = Value(i);
        // Blinks with the frame count: shown for frames 0 to 29, hidden for 30 to 59, and so on.
        const bool caret = typing_ == i && (g.kit.FrameCount() / 30) % 2 == 0;
        // SplitBoardBody gives six entries even for a short text. Dropping the empty ones at the
        // end puts the caret after the last typed character: 50 single-byte characters give rows
        // of 38 and 12, so it stands on the second. One row is kept even for an empty field, so
        // back() stays valid.
        std::vector<std::string> lines = specs_[i].lines > 1 ? SplitBoardBody(text) : std::vector<std::string>{text};
        while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
        if (caret) lines.back() += "|";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            g.kit.DrawString(r.x + 8, r.y + 7 + static_cast<int>(k) * kLineHeight, lines[k], online_look::FieldText, g.fonts.MediumFont);
        }
    }
    if (extra_) {
        DrawPanelButton(g, l_.chooseImage, extraLabel_, under == 12, glow_.value);
        g.kit.DrawString(l_.chooseImage.x + l_.chooseImage.w + 14, l_.chooseImage.y + 6, note, colour::White,
                         g.fonts.SmallFont);
    }
    DrawPanelButton(g, l_.ok, "決定", under == 10, glow_.value);
    DrawPanelButton(g, l_.cancel, "取消", under == 11, glow_.value);
    g.kit.Flip();
}

// Each frame turns the input into one act number (a field, 10, 11, 12 or -1) and carries it out
// before drawing. Call it once per Form: a second call would append new handles while Value and
// Type still index from the first ones.
bool Form::Run(const std::function<bool(Form&)>& submit) {
    for (const FieldSpec& s : specs_) fields_.push_back(g.kit.MakeTextInput(s.maxBytes, true, false));
    g.kit.ActivateTextInput(kit::kInvalid);
    SpendInput(g.keys);
    int lastUnder = -1;
    while (!g.run.KitEnded) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
        ReadKeys(g, g.keys);
        const int under = Under();
        if (under >= 10 && under != lastUnder) PlayInterfaceSound(g, g.assets.clickSound);
        lastUnder = under;
        const KeyCounters& k = g.keys;
        int act = -1;
        // While a field has the keyboard, Return, Escape and Z belong to the text and only the
        // mouse can act. The branch is chosen before StopTyping clears typing_, so the key that
        // finishes a text cannot also press a button in the same frame.
        if (typing_ >= 0) {
            const int state = g.kit.TextInputState(fields_[typing_]);
            if (state == kit::kTextDone || state == kit::kTextCancelled) StopTyping();
            if (k.leftButton == 1) {
                StopTyping();
                act = under;
            }
        } else if (k.leftButton == 1 || k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::Z)) {
            act = under;
        } else if (k.Pressed(kit::key::ESCAPE)) {
            act = 11;
        }
        if (act >= 0 && act < 10) Type(act);
        if (act == 12) extra_(*this);
        // A false from submit keeps the form open with its texts, so the player can correct them
        // and try again.
        if (act == 10 && submit(*this)) return true;
        if (act == 11 && ShowMessage(g, cancelQuestion_, DialogYesNo) == AnswerYes) return false;
        Draw(under);
        glow_.Advance();
    }
    return false;
}

// Writes the request file the next upload carries; false when it cannot be written.
bool WriteRequest(int kind, std::string_view title, std::string_view poster, const std::vector<std::string>& lines) {
    // The same file later holds the server's answer, so the request has to be written anew before
    // every upload.
    return util::WriteFileAtomic("Data\\tmp.dat", BoardRequest(kind, title, poster, lines));
}

}  // namespace

BoardFormLayout LayoutBoardForm(int fields) {
    BoardFormLayout l;
    int y = 150;
    // Three fields start at 150, 248 and 346, the last ending at 380; with two, the body spans 248
    // to 382. Both stay above the image button at 410.
    for (int i = 0; i < 3 && i < fields; ++i) {
        // A form of two is the new article's: its second field is the six-line body.
        const int h = fields == 2 && i == 1 ? 6 * kLineHeight + 14 : 34;
        l.fields[i] = {120, y, 560, h};
        y += h + 64;
    }
    l.chooseImage = {120, 410, 160, 28};
    l.ok = {220, 480, 160, 30};
    l.cancel = {420, 480, 160, 30};
    return l;
}

namespace {

// The new-article form of either board: `post` uploads the request file once it is written.
bool NewArticle(Game& g, int kind, const std::function<bool(Form&)>& ready, const std::function<int()>& post,
                const std::function<void(Form&)>& setUp) {
    Form form(g, "新規記事作成",
              {{"記事名を入力して下さい。全角32文字まで", 64, 1}, {"本文を入力して下さい。全角114文字まで", BoardBodyBytes, 6}},
              "記事の新規作成を取り止めますか？");
    // Runs before the text inputs exist, so it may add a button but not read or activate a field.
    if (setUp) setUp(form);
    return form.Run([&](Form& f) {
        const std::string title = f.Value(0), body = f.Value(1);
        if (title.empty()) {
            ShowMessage(g, "記事名を入力して下さい。|最低１文字は入力して下さい。");
            f.Type(0);
            return false;
        }
        if (body.empty()) {
            ShowMessage(g, "本文を入力して下さい。|最低１文字は入力して下さい。");
            f.Type(1);
            return false;
        }
        if (ready && !ready(f)) return false;
        // The upload runs only if the file was written, and only its 0 closes the form. On failure
        // the answer's first line is shown, a general message when it cannot be read, and nothing
        // when it is empty.
        if (WriteRequest(kind, title, g.settings.OnlineId, SplitBoardBody(body)) && post() == 0) {
            ShowMessage(g, "記事を作成しました。");
            return true;
        }
        std::string line;
        if (!ServerAnswerFirstLine(line)) {
            ShowMessage(g, "記事を正常に作成出来なかった可能性が|あります、再度作成して下さい。");
        } else if (!line.empty()) {
            ShowMessage(g, line);
        }
        return false;
    });
}

}  // namespace

bool NewTextArticle(Game& g, const BoardCalls& calls) {
    // An unset call counts as a failure: NewArticle takes only 0 for success.
    return NewArticle(g, BoardNewText, nullptr, [&] { return calls.upload ? calls.upload(g, "Input", "0", "BBS") : -1; },
                      nullptr);
}

bool NewImageArticle(Game& g, const BoardCalls& calls) {
    // Shared by reference between the check, the upload and the button; it outlives them because
    // NewArticle returns only when the form is finished.
    std::string image;
    return NewArticle(
        g, BoardNewImage,
        [&](Form&) {
            if (!image.empty()) return true;
            ShowMessage(g, "画像が選択されていません。");
            return false;
        },
        [&] { return calls.uploadImage ? calls.uploadImage(g, image) : -1; },
        [&](Form& form) {
            form.AddButton("画像選択", [&](Form& f) {
                const std::string chosen = ChooseImage(g);
                if (chosen.empty()) return;
                image = chosen;
                f.note = chosen;
            });
        });
}

bool DeleteOwnArticle(Game& g, const BoardCalls& calls, const BoardArticle& a, const char* board) {
    if (ShowMessage(g, "記事 " + a.title + "|を削除しますが、|よろしいですか?", DialogYesNo) != AnswerYes) return false;
    if (!WriteRequest(BoardDelete, a.title, g.settings.OnlineId, {std::to_string(a.number)}) || !calls.upload ||
        calls.upload(g, "Show", "Del", board) != 0) {
        ShowMessage(g, "正常に記事を削除出来ませんでした。|再度試してください。");
        return false;
    }
    ShowMessage(g, "記事を削除しました。");
    return true;
}

bool SearchBoard(Game& g, const BoardCalls& calls, int kind) {
    const bool image = kind == BoardSearchImage;
    Form form(g, image ? "画像掲示板検索" : "掲示板検索",
              {{"検索語句を入力して下さい。全角32文字まで", kTermBytes, 1}, {"投稿者名", kTermBytes, 1}, {"本文", kTermBytes, 1}},
              "記事の検索を取り止めますか？");
    return form.Run([&](Form& f) {
        const std::string title = f.Value(0), poster = f.Value(1), body = f.Value(2);
        // One term is enough; empty ones are still sent as empty lines, so each keeps its place in
        // the request.
        if (title.empty() && poster.empty() && body.empty()) {
            ShowMessage(g, "検索語句を入力して下さい。|最低１文字は入力して下さい。");
            f.Type(0);
            return false;
        }
        const bool sent = WriteRequest(kind, title, poster, {body}) && calls.upload &&
                          calls.upload(g, "Search", std::to_string(kind), image ? "ImgBBS" : "BBS") == 0;
        // Converted only after a successful upload, so a failed one does not touch the list file
        // here.
        if (!sent || !ConvertServerAnswer(BoardListPath)) {
            ShowMessage(g, "通信に失敗しました。");
            return false;
        }
        return true;
    });
}

}  // namespace zv
