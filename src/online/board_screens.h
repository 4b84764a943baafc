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
};
// The form of `fields` text fields: two make the new article (a title and the six-line body), three the search.
BoardFormLayout LayoutBoardForm(int fields);

// The text board ("@ShowBBS"): -1 when its list cannot be shown, else 0 once the player leaves.
int TextBoard(Game& g, const BoardCalls& calls);

// A new article on the text board; true when the server took it.
bool NewTextArticle(Game& g, const BoardCalls& calls);

// A search of the text board (kind 100) or the image board (101); true when the results stand in
// BoardListPath in place of the list.
bool SearchBoard(Game& g, const BoardCalls& calls, int kind);

}  // namespace zv
