// The bulletin boards' screens: the text board's list and article, and the forms for a new article
// and for a search.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/dialog.h"

namespace zv {

struct Game;

// The server calls the boards make, each answering 0 on success with the answer in "Data\tmp.dat".
struct BoardCalls {
    // Empties "Data\Net" and asks for a board's list ("mode=1" text board, "mode=3" image board).
    std::function<int(Game&, int mode)> list;
    // Uploads "Data\tmp.dat" as a board request with its three fields.
    std::function<int(Game&, std::string_view name, std::string_view title, std::string_view data)> upload;
    // Uploads "Data\tmp.dat" with the picture at `imagePath` (a game path) as a new image article.
    std::function<int(Game&, std::string_view imagePath)> uploadImage;
    // Fetches the image board's picture `name` into "Data\tmp.dat": the HTTP status (200 when it came).
    std::function<int(Game&, std::string_view name)> fetchImage;
    // The administrator's account name: their posts are drawn in their colour.
    std::string adminName;
};

constexpr const char* BoardListPath = "Data\\Net\\zelbbs.dat";

struct TextBoardLayout {
    Rect up, down, remove, create, search, back;
    Rect rows[5];
};
TextBoardLayout LayoutTextBoard();

struct BoardFormLayout {
    Rect fields[3];
    Rect ok, cancel;
    Rect chooseImage;  // the image article's
};
// The form of `fields` text fields: two make the new article (a title and the six-line body), three the search.
BoardFormLayout LayoutBoardForm(int fields);

struct BoardArticle;
// Asks, then deletes the player's own article from board "BBS" or "ImgBBS", with the messages;
// true when the server deleted it.
bool DeleteOwnArticle(Game& g, const BoardCalls& calls, const BoardArticle& article, const char* board);

// The text board ("@ShowBBS"): -1 when its list cannot be shown, else 0 once the player leaves.
int TextBoard(Game& g, const BoardCalls& calls);

// A new article on the text board; true when the server took it.
bool NewTextArticle(Game& g, const BoardCalls& calls);

// A new article on the image board, with a picture the player chooses; true when the server took it.
bool NewImageArticle(Game& g, const BoardCalls& calls);

// The image chooser: browses from the screenshot folder "SS"; the chosen picture's game path, or
// empty when the player cancelled or chose something unusable (after its message).
std::string ChooseImage(Game& g);

// The image board ("@ShowImgBBS"): -1 when its list cannot be shown, else 0 once the player leaves.
int ImageBoard(Game& g, const BoardCalls& calls);

struct ImageBoardLayout {
    Rect cells[8];  // four across, two down
    Rect previous, next, create, search, back;
};
ImageBoardLayout LayoutImageBoard();

struct ArticleViewLayout {
    Rect picture, remove, back;
};
ArticleViewLayout LayoutArticleView();

// A search of the text board (kind 100) or the image board (101); true when the results stand in
// BoardListPath in place of the list.
bool SearchBoard(Game& g, const BoardCalls& calls, int kind);

}  // namespace zv
