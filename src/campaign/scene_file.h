// Scene files as the scene player reads them: the "zvEnc," mark and the unscrambling carried from
// line to line, the ",," rule, and a command line's name and fields.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

constexpr int SceneLineBytes = 259;  // a longer line is read in pieces, each a line of its own
constexpr const char* SceneScrambleMark = "zvEnc,";

// Reads one scene file line by line. Lines come back unscrambled, with ",," spaced and the line
// end cut; `Number` is the line's number in the file (from 1, the mark counting as line 1).
class SceneReader {
public:
    SceneReader() = default;
    ~SceneReader() { Close(); }
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    // Opens a game path (which must pass the path rule). False when it cannot be opened.
    bool Open(std::string_view gamePath);
    bool Next(std::string& line);
    void Close();
    bool Scrambled() const { return scrambled_; }
    int Number() const { return number_; }

private:
    bool Piece(std::string& raw);

    std::FILE* file_ = nullptr;
    bool scrambled_ = false;
    int keyPosition_ = 0;
    int number_ = 0;
    std::string firstLine_;  // a plain file's first line, read to look for the mark
    bool haveFirst_ = false;
};

// The comma-separated fields of a line (CR and LF separate too), empty fields skipped: the first is
// the command's name as it stands, the rest its fields.
std::vector<std::string> SceneFields(std::string_view line);

}  // namespace zv
