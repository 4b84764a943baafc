// The text board: its list five articles at a time, the chosen article's poster, time and body, and
// the buttons for a new article, a search, deleting one's own article and leaving.
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/game.h"
#include "app/panel_button.h"
#include "app/screen.h"
#include "app/spine.h"
#include "online/board_list.h"
#include "online/board_loop.h"
#include "online/board_screens.h"
#include "online/online_look.h"
#include "online/server_answer.h"
#include "util/path.h"

namespace zv {
namespace {

const kit::Colour kChosen = kit::Rgb(40, 64, 110);
const kit::Colour kAdministrator = colour::Green;
constexpr int kRows = 5;
constexpr std::size_t kLongestList = 8u << 20;

// The values from Up to Back are also the indices of the button array in Under, so both orders
// must change together. Row0 stays last because rows are numbered from it: it is 6, and the third
// row on screen is 8.
enum Button { Nothing = -1, Up, Down, Remove, Create, Search, Back, Row0 };

// Holds the loaded articles and two positions in them, the first visible row and the chosen
// article. ReadList resets both, Act moves them, and Under and Draw work from them. `chosen_` is
// -1 exactly when the list is empty, which lets the other methods index the articles after testing
// it for a negative value.
class TextBoardScreen {
public:
    TextBoardScreen(Game& game, const BoardCalls& calls) : g(game), calls_(calls) {}
    static constexpr int kBack = Back;
    bool Load();
    int Under() const;
    void Act(int b);
    // The keys only scroll; the chosen article stays the same even when it leaves the visible
    // rows.
    void Keys(const KeyCounters& k) {
        if (k.Pressed(kit::key::UP)) Act(Up);
        if (k.Pressed(kit::key::DOWN)) Act(Down);
    }
    void Draw(int under);
    bool Leaving() const { return leave_; }

private:
    Game& g;
    // Held by reference, so the calls must outlive the screen.
    const BoardCalls& calls_;
    TextBoardLayout l_ = LayoutTextBoard();
    std::vector<BoardArticle> articles_;
    // Index of the article in the first visible row, from 0 to the article count less five, or 0
    // for a shorter list.
    int top_ = 0;
    int chosen_ = -1;
    bool leave_ = false;
    ButtonGlow glow_;

    void ReadList();
    bool Own() const {
        // The test on `chosen_` must stand first, since it guards the index. The last test keeps a
        // player without an id from owning articles that have no poster name.
        return chosen_ >= 0 && articles_[chosen_].poster == std::string(g.settings.OnlineId) && g.settings.OnlineId[0];
    }
    void Delete();
    kit::Colour PosterColour(const BoardArticle& a) const {
        // An empty administrator name matches nobody; otherwise articles without a poster would be
        // drawn in the administrator's colour.
        return !calls_.adminName.empty() && a.poster == calls_.adminName ? kAdministrator : colour::White;
    }
};

// Fetches the list, converts the answer into the list file and reads that file, in this order. On
// failure the old articles stay in memory, and the methods that reload then close the board.
bool TextBoardScreen::Load() {
    if (!calls_.list || calls_.list(g, 1) != 0) {
        ShowMessage(g, "通信に失敗しました。");
        return false;
    }
    if (!ConvertServerAnswer(BoardListPath)) {
        ShowMessage(g, "正常に表示出来ません。");
        return false;
    }
    ReadList();
    return true;
}

void TextBoardScreen::ReadList() {
    std::string text;
    util::ReadWholeFile(BoardListPath, text, kLongestList);
    articles_ = ParseBoardList(text);
    // The old positions may lie beyond the end of the new list, so both start over.
    top_ = 0;
    chosen_ = articles_.empty() ? -1 : 0;
}

int TextBoardScreen::Under() const {
    const int x = g.keys.mouseX, y = g.keys.mouseY;
    const Rect* buttons[] = {&l_.up, &l_.down, &l_.remove, &l_.create, &l_.search, &l_.back};
    for (int i = 0; i < 6; ++i) {
        // Draw leaves this button out under the same condition, so its empty place must not answer
        // the mouse either.
        if (i == Remove && !Own()) continue;
        if (buttons[i]->Contains(x, y)) return i;
    }
    for (int r = 0; r < kRows; ++r) {
        // Rows without an article do not react: with three articles only the first three answer.
        if (top_ + r < static_cast<int>(articles_.size()) && l_.rows[r].Contains(x, y)) return Row0 + r;
    }
    return Nothing;
}

void TextBoardScreen::Delete() {
    // The index needs no test here because Under reports Remove only for an article of the
    // player's own. A successful deletion fetches the list afresh, and the board closes if that
    // fails.
    if (DeleteOwnArticle(g, calls_, articles_[chosen_], "BBS") && !Load()) leave_ = true;
}

void TextBoardScreen::Act(int b) {
    const int count = static_cast<int>(articles_.size());
    switch (b) {
        case Up:
            if (top_ > 0) top_ -= 1;
            return;
        case Down:
            // Stops once the last article is in the bottom row: with seven articles `top_` goes no
            // further than 2.
            if (top_ + kRows < count) top_ += 1;
            return;
        case Remove: return Delete();
        case Create:
            NewTextArticle(g, calls_);
            // The list is fetched again whether or not an article was posted.
            if (!Load()) leave_ = true;
            return;
        case Search:
            // The results stand in the list's place; a search that failed leaves the list as it was.
            if (SearchBoard(g, calls_, BoardSearchText)) ReadList();
            return;
        case Back: leave_ = true; return;
        case Nothing: return;
        // What remains are the rows. With `top_` at 2, a click on the second row gives b = 7 and
        // chooses article 3.
        default: chosen_ = top_ + (b - Row0); return;
    }
}

void TextBoardScreen::Draw(int under) {
    online_look::DrawPage(g, 60, 40, 740, 570);
    g.kit.DrawString(80, 52, "掲示板", colour::LightBlue, g.fonts.MainFont);
    if (Own()) DrawPanelButton(g, l_.remove, "削除", under == Remove, glow_.value);
    DrawPanelButton(g, l_.create, "新規作成", under == Create, glow_.value);
    DrawPanelButton(g, l_.search, "検索", under == Search, glow_.value);
    DrawPanelButton(g, l_.back, "戻る", under == Back, glow_.value);
    g.kit.DrawString(l_.up.x, l_.up.y, "▲", top_ > 0 ? colour::White : online_look::Brass, g.fonts.MainFont);
    g.kit.DrawString(l_.down.x, l_.down.y, "▼",
                     top_ + kRows < static_cast<int>(articles_.size()) ? colour::White : online_look::Brass, g.fonts.MainFont);
    if (articles_.empty()) {
        g.kit.DrawString(l_.rows[0].x + 10, l_.rows[0].y + 8, "表示可能な記事はありません。", colour::White, g.fonts.MainFont);
    }
    for (int r = 0; r < kRows && top_ + r < static_cast<int>(articles_.size()); ++r) {
        const Rect& row = l_.rows[r];
        const BoardArticle& a = articles_[top_ + r];
        // The fill comes before the rim and the title, which it would otherwise cover.
        if (top_ + r == chosen_) g.kit.DrawBox(row.x, row.y, row.x + row.w, row.y + row.h, kChosen, true);
        g.kit.DrawBox(row.x, row.y, row.x + row.w, row.y + row.h, under == Row0 + r ? colour::White : online_look::Brass, false);
        g.kit.DrawString(row.x + 10, row.y + 9, a.title, colour::White, g.fonts.MediumFont);
    }
    const int y = 410;
    if (chosen_ < 0) {
        g.kit.DrawString(90, y, "投稿者:- 投稿時間:-", colour::White, g.fonts.SmallFont);
    } else {
        const BoardArticle& a = articles_[chosen_];
        g.kit.DrawString(90, y, "投稿者:" + a.poster + " 投稿時間:" + a.time, PosterColour(a), g.fonts.SmallFont);
        for (std::size_t k = 0; k < a.body.size(); ++k) {
            g.kit.DrawString(90, y + 24 + static_cast<int>(k) * 18, a.body[k], colour::White, g.fonts.SmallFont);
        }
    }
    g.kit.Flip();
    // The glow moves one step per drawn frame, so its pace follows the frame rate.
    glow_.Advance();
}

}  // namespace

// Draw and Under both use these rectangles, so what is seen and what reacts stay together. The
// rows are 40 apart and 36 high; the fifth ends at 366, just above the down arrow at 370.
TextBoardLayout LayoutTextBoard() {
    TextBoardLayout l;
    l.up = {364, 140, 30, 24};
    l.down = {364, 370, 30, 24};
    l.remove = {150, 90, 100, 28};
    l.create = {400, 90, 100, 28};
    l.search = {510, 90, 100, 28};
    l.back = {620, 90, 100, 28};
    for (int r = 0; r < kRows; ++r) l.rows[r] = {90, 170 + r * 40, 620, 36};
    return l;
}

int TextBoard(Game& g, const BoardCalls& calls) {
    TextBoardScreen screen(g, calls);
    return RunBoard(g, screen);
}

}  // namespace zv
