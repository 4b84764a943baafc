// The bulletin boards' files: the list the server answers (articles with their poster, time, number
// and body lines) and the request file each upload carries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Request kinds, the request file's first line.
constexpr int BoardNewText = 0;
constexpr int BoardNewImage = 2;
constexpr int BoardDelete = 5;
constexpr int BoardSearchText = 100;
constexpr int BoardSearchImage = 101;

constexpr int BoardBodyLines = 6;      // lines a new article's body is sent as
constexpr int BoardBodyBytes = 228;    // 114 full-width characters
constexpr int BoardStoredBody = 7;     // body lines kept of a listed article

struct BoardArticle {
    std::string time;       // posting time, at most 63 bytes
    std::string second;     // the image's name on the image board, at most 31 bytes
    int number = 0;
    std::string title;      // at most 77 bytes: the rest of its line, commas and all
    std::string poster;     // at most 63 bytes
    std::string imageName;  // image board: the file named on the "@cnt," line, at most 127 bytes
    std::string imagePath;  // image board: where its picture was saved, empty when none came
    std::vector<std::string> body;  // the first seven body lines, 127 bytes each
};

// Reads a board list (the game's text, any line ends). Lines before the first article, and body
// lines beyond what the article's "@cnt," line announced, are ignored; values longer than their
// field are cut without splitting a character.
std::vector<BoardArticle> ParseBoardList(std::string_view text);

// The request file for an upload: the kind, then `title`, `poster` and the further lines, joined by
// CR LF. A new article's body lines each end with CR LF; the other kinds' last line has no line end.
std::string BoardRequest(int kind, std::string_view title, std::string_view poster,
                         const std::vector<std::string>& lines);

// A typed body as the six lines a new article sends: even shares of its bytes, no character split,
// what does not fit the first five going into the last.
std::vector<std::string> SplitBoardBody(std::string_view body);

}  // namespace zv
