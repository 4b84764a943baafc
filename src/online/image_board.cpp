// The image board: its articles as pictures eight to a page, an article's view with its picture (which
// a click enlarges), deleting one's own article, and the image chooser of a new article.
#include <algorithm>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/file_chooser.h"
#include "app/game.h"
#include "app/panel_button.h"
#include "app/screen.h"
#include "app/spine.h"
#include "online/board_list.h"
#include "online/board_loop.h"
#include "online/board_screens.h"
#include "online/online_look.h"
#include "online/server_answer.h"
#include "online/web_text.h"
#include "util/path.h"

namespace zv {
namespace {

// Shows articles as a grid of pictures and lets the player open, search, add and delete them
// through the server calls it is given. Load has the list fetched and converted, then ReadList
// parses it, fetches the pictures and loads them. Under turns the mouse position into a cell or
// button number, which Act carries out and Draw highlights. The article list and the picture
// handles run in parallel, so one index serves both and they must be replaced together. The
// article view runs a loop of its own and reports a deletion, after which the list is loaded
// again.
constexpr int kPerPage = 8;
constexpr std::size_t kLongestList = 8u << 20;
// Counted in bytes of the chosen path: 254 passes, 255 is refused.
constexpr std::size_t kLongestPath = 254;

// Draws `image` fitted inside `r`, centred, keeping its shape.
void DrawFitted(Game& g, int image, const Rect& r) {
    // The smaller of the two ratios wins, so neither side overflows, and small pictures are
    // enlarged too. A 400x400 image in the 400x300 box at (60, 80) gets scale 0.75, becomes
    // 300x300 and is drawn at x = 60 + 100 / 2 = 110, y = 80. A missing image or one without a
    // size draws nothing.
    int w = 0, h = 0;
    if (image == kit::kInvalid || !g.kit.ImageSize(image, w, h) || w <= 0 || h <= 0) return;
    const double scale = std::min(static_cast<double>(r.w) / w, static_cast<double>(r.h) / h);
    const int dw = static_cast<int>(w * scale), dh = static_cast<int>(h * scale);
    const int x = r.x + (r.w - dw) / 2, y = r.y + (r.h - dh) / 2;
    g.kit.DrawStretched(x, y, x + dw, y + dh, image, false);
}

// The pictures of the board's articles, loaded once and released with the board.
struct Pictures {
    explicit Pictures(Game& game) : g(game) {}
    Game& g;
    std::vector<int> handles;
    ~Pictures() { Release(); }
    void Release() {
        // Handles are given back only while the kit is still initialised; after that the list is
        // just emptied.
        if (g.kit.Initialised()) {
            for (int h : handles) g.kit.DeleteImage(h);
        }
        handles.clear();
    }
    void Load(const std::vector<BoardArticle>& articles) {
        Release();
        for (const BoardArticle& a : articles) {
            // An article without a picture still takes a slot, so handles[i] keeps belonging to
            // articles[i].
            handles.push_back(a.imagePath.empty() ? kit::kInvalid : g.kit.LoadImage(a.imagePath));
        }
    }
};

// The buttons start at 100 to stay clear of the cell numbers 0 to 7, as Under returns both kinds
// through one int.
enum { Nothing = -1, Previous = 100, Next, Create, Search, Back, Remove };

// One article with its picture; returns true when the article was deleted.
bool ArticleView(Game& g, const BoardCalls& calls, const BoardArticle& a, int picture) {
    const ArticleViewLayout l = LayoutArticleView();
    // The test for a non-empty OnlineId keeps an article with an empty poster from counting as the
    // player's own when no id is set.
    const bool own = g.settings.OnlineId[0] && a.poster == std::string(g.settings.OnlineId);
    bool enlarged = false;
    ButtonGlow glow;
    SpendInput(g.keys);
    while (!g.run.KitEnded) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
        ReadKeys(g, g.keys);
        const KeyCounters& k = g.keys;
        const int x = k.mouseX, y = k.mouseY;
        const bool click = k.leftButton == 1;
        if (enlarged) {
            // Tested before the other input, so one Escape only shrinks the picture and does not
            // also leave the article, and the buttons hidden behind it do not react.
            if (click || k.Pressed(kit::key::ESCAPE)) enlarged = false;
        } else if ((click && l.back.Contains(x, y)) || k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X)) {
            break;
        } else if (click && own && l.remove.Contains(x, y)) {
            // True tells the caller that its list is out of date. If nothing was deleted, the view
            // stays open.
            if (DeleteOwnArticle(g, calls, a, "ImgBBS")) return true;
        } else if (click && l.picture.Contains(x, y)) {
            enlarged = true;
        }
        online_look::DrawPage(g, 40, 30, 760, 580);
        if (enlarged) {
            DrawFitted(g, picture, {40, 30, 720, 520});
            g.kit.DrawString(50, 555, "左クリックで元に戻る", colour::White, g.fonts.SmallFont);
        } else {
            DrawFitted(g, picture, l.picture);
            g.kit.DrawString(l.picture.x, l.picture.y + l.picture.h + 6, "左クリックで拡大表示", colour::White,
                             g.fonts.SmallFont);
            g.kit.DrawString(60, 44, a.title, colour::LightBlue, g.fonts.MainFont);
            g.kit.DrawString(60, 400, "投稿者:" + a.poster + " 投稿時間:" + a.time, colour::White, g.fonts.SmallFont);
            for (std::size_t i = 0; i < a.body.size(); ++i) {
                g.kit.DrawString(60, 424 + static_cast<int>(i) * 18, a.body[i], colour::White, g.fonts.SmallFont);
            }
            if (own) DrawPanelButton(g, l.remove, "削除", l.remove.Contains(x, y), glow.value);
            DrawPanelButton(g, l.back, "戻る", l.back.Contains(x, y), glow.value);
        }
        g.kit.Flip();
        glow.Advance();
    }
    SpendInput(g.keys);
    return false;
}

class ImageBoardScreen {
public:
    // Only a reference to `calls` is kept, so the caller's object must outlive the screen.
    ImageBoardScreen(Game& game, const BoardCalls& calls) : g(game), calls_(calls), pictures_(game) {}
    static constexpr int kBack = Back;
    bool Load();
    int Under() const;
    void Act(int b);
    void Keys(const KeyCounters&) {}
    void Draw(int under);
    bool Leaving() const { return leave_; }

private:
    Game& g;
    const BoardCalls& calls_;
    ImageBoardLayout l_ = LayoutImageBoard();
    std::vector<BoardArticle> articles_;
    Pictures pictures_;
    int page_ = 0;
    bool leave_ = false;
    ButtonGlow glow_;

    void ReadList();
};

bool ImageBoardScreen::Load() {
    // False means there is no usable list and the player has been told why; Act then leaves the
    // board.
    if (!calls_.list || calls_.list(g, 3) != 0) {
        ShowMessage(g, "通信に失敗しました。");
        return false;
    }
    // Has to succeed before ReadList, which parses the file at this same path.
    if (!ConvertServerAnswer(BoardListPath)) {
        ShowMessage(g, "正常に情報を取得出来ませんでした。");
        return false;
    }
    ReadList();
    return true;
}

void ImageBoardScreen::ReadList() {
    std::string text;
    util::ReadWholeFile(BoardListPath, text, kLongestList);
    articles_ = ParseBoardList(text);
    for (BoardArticle& a : articles_) {
        // The `second` field stands in as the picture's name when imageName is empty.
        const std::string& name = a.imageName.empty() ? a.second : a.imageName;
        // The name becomes part of a local path below, so anything but a plain file name is passed
        // over before it is fetched. A skipped article stays in the list and shows its title
        // without a new picture.
        if (!IsPlainFileName(name) || !calls_.fetchImage || calls_.fetchImage(g, name) != 200) continue;
        const std::string path = "Data\\Net\\" + name;
        // Answers all land in the same Data\tmp.dat, so the picture must be moved away before the
        // next turn of the loop fetches over it.
        if (util::RenameFile("Data\\tmp.dat", path)) a.imagePath = path;
    }
    // Runs after the loop because it reads the imagePath values set there.
    pictures_.Load(articles_);
    // The new list may be shorter, and the old page could lie past its end.
    page_ = 0;
}

int ImageBoardScreen::Under() const {
    const int x = g.keys.mouseX, y = g.keys.mouseY;
    // Previous and Next are reported even on pages where Draw leaves them out; Act checks the page
    // limits itself.
    const std::pair<const Rect*, int> buttons[] = {
        {&l_.previous, Previous}, {&l_.next, Next}, {&l_.create, Create}, {&l_.search, Search}, {&l_.back, Back}};
    for (const auto& [r, b] : buttons) {
        if (r->Contains(x, y)) return b;
    }
    for (int i = 0; i < kPerPage; ++i) {
        // Empty cells do not react: with 10 articles, page 1 answers for cells 0 and 1 only, since
        // 8 + 2 is not below 10.
        if (page_ * kPerPage + i < static_cast<int>(articles_.size()) && l_.cells[i].Contains(x, y)) return i;
    }
    return Nothing;
}

void ImageBoardScreen::Act(int b) {
    const int count = static_cast<int>(articles_.size());
    if (b >= 0 && b < kPerPage) {
        // Relies on `b` being a filled cell, as Under returns it; there is no second check against
        // the list's size.
        const int index = page_ * kPerPage + b;
        // Load runs only after a deletion. It replaces the list that the article reference points
        // into, so it must wait until ArticleView has returned.
        if (ArticleView(g, calls_, articles_[index], pictures_.handles[index]) && !Load()) leave_ = true;
    } else if (b == Previous && page_ > 0) {
        --page_;
    } else if (b == Next && (page_ + 1) * kPerPage < count) {
        // Reached only when articles remain beyond this page: 16 articles end at page 1, as 2 * 8
        // is not below 16.
        ++page_;
    } else if (b == Create) {
        NewImageArticle(g, calls_);
        if (!Load()) leave_ = true;
    } else if (b == Search) {
        // ReadList alone is enough here, as Load would request the board's list again instead of
        // showing the search's result. A search that returns false keeps the present list and
        // page.
        if (SearchBoard(g, calls_, BoardSearchImage)) ReadList();
    } else if (b == Back) {
        leave_ = true;
    }
}

void ImageBoardScreen::Draw(int under) {
    online_look::DrawPage(g, 40, 30, 760, 580);
    g.kit.DrawString(60, 44, "画像掲示板", colour::LightBlue, g.fonts.MainFont);
    DrawPanelButton(g, l_.create, "新規作成", under == Create, glow_.value);
    DrawPanelButton(g, l_.search, "検索", under == Search, glow_.value);
    DrawPanelButton(g, l_.back, "戻る", under == Back, glow_.value);
    const int count = static_cast<int>(articles_.size());
    if (count == 0) g.kit.DrawString(80, 120, "参加可能な記事はありません。", colour::White, g.fonts.MainFont);
    if (page_ > 0) DrawPanelButton(g, l_.previous, "前へ", under == Previous, glow_.value);
    if ((page_ + 1) * kPerPage < count) DrawPanelButton(g, l_.next, "次へ", under == Next, glow_.value);
    for (int i = 0; i < kPerPage && page_ * kPerPage + i < count; ++i) {
        const Rect& r = l_.cells[i];
        const BoardArticle& a = articles_[page_ * kPerPage + i];
        g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, online_look::Background, true);
        // The lower edge stays free for the title: in a cell 170 high the picture area ends at 146
        // and the title starts at 148.
        DrawFitted(g, pictures_.handles[page_ * kPerPage + i], {r.x + 4, r.y + 4, r.w - 8, r.h - 28});
        // Drawn after the picture so that the frame stays on top; the cell under the mouse gets
        // the white one.
        g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, under == i ? colour::White : online_look::Brass, false);
        g.kit.DrawString(r.x + 6, r.y + r.h - 22, a.title, colour::White, g.fonts.SmallFont);
    }
    // Button numbers from 100 up must not get in here, since `under` indexes the article list.
    if (under >= 0 && under < kPerPage) {
        const BoardArticle& a = articles_[page_ * kPerPage + under];
        const std::string texts[] = {"記事名:" + a.title, "投稿者:" + a.poster, "投稿日時:" + a.time};
        g.kit.DrawBox(60, 494, 740, 576, online_look::Panel, true);
        g.kit.DrawString(70, 497, "左クリックで記事内容表示", colour::LightBlue, g.fonts.SmallFont);
        for (int k = 0; k < 3; ++k) g.kit.DrawString(70, 516 + k * 19, texts[k], colour::White, g.fonts.SmallFont);
    }
    g.kit.Flip();
    glow_.Advance();
}

}  // namespace

std::string ChooseImage(Game& g) {
    FileChooserOptions o;
    o.mode = FileChooserMode::Open;
    o.title = "画像を選択して下さい。";
    o.filters = {{"画像(*.png;*.jpg;*.bmp)", "*.png;*.jpg;*.jpeg;*.bmp"}, {"All files(*.*)", "*.*"}};
    o.startFolder = "SS";
    o.mustExist = true;
    const FileChooserResult r = ChooseFile(g, o);
    if (!r.chosen) return "";
    if (r.path.size() > kLongestPath) {
        ShowMessage(g, "パスが長すぎます。|半角254文字までの長さに|して下さい。");
        return "";
    }
    // The chooser also offers all files, so loading is the real test for a picture. The handle
    // serves only this test and is deleted again; the caller gets the path, or an empty string on
    // a cancel or refusal.
    const int image = g.kit.LoadImage(r.path);
    if (image == kit::kInvalid) {
        ShowMessage(g, "画像以外を選択出来ません。");
        return "";
    }
    g.kit.DeleteImage(image);
    return r.path;
}

ImageBoardLayout LayoutImageBoard() {
    ImageBoardLayout l;
    // Four columns and two rows with 8 pixels between cells. Cell 5 is column 1, row 1: x = 60 +
    // 172 = 232, y = 110 + 178 = 288. The lower row ends at y = 458, just above the page buttons
    // at 464.
    for (int i = 0; i < kPerPage; ++i) l.cells[i] = {60 + (i % 4) * 172, 110 + (i / 4) * 178, 164, 170};
    l.previous = {60, 464, 100, 26};
    l.next = {640, 464, 100, 26};
    l.create = {400, 40, 100, 28};
    l.search = {510, 40, 100, 28};
    l.back = {620, 40, 100, 28};
    return l;
}

ArticleViewLayout LayoutArticleView() {
    ArticleViewLayout l;
    l.picture = {60, 80, 400, 300};
    l.remove = {500, 80, 100, 28};
    l.back = {620, 80, 100, 28};
    return l;
}

int ImageBoard(Game& g, const BoardCalls& calls) {
    ImageBoardScreen screen(g, calls);
    // The screen lives on this stack frame, so its pictures are released once the loop has
    // returned.
    return RunBoard(g, screen);
}

}  // namespace zv
