// Reading scene files: pieces of at most 259 bytes, the scramble mark, the ",," rule and fields.
#include "campaign/scene_file.h"

#include "ship/scramble.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

bool SceneReader::Open(std::string_view gamePath) {
    Close();
    if (!util::IsSafeGamePath(gamePath)) return false;
    file_ = util::OpenFile(gamePath, "rb");
    if (!file_) return false;
    std::string first;
    if (Piece(first) && first.rfind(SceneScrambleMark, 0) == 0) {
        scrambled_ = true;
        number_ = 1;
    } else if (!first.empty()) {
        firstLine_ = first;
        haveFirst_ = true;
    }
    return true;
}

void SceneReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    scrambled_ = false;
    keyPosition_ = 0;
    number_ = 0;
    firstLine_.clear();
    haveFirst_ = false;
}

// Up to 259 bytes, or through the next LF: the rest of a longer line is the next piece.
bool SceneReader::Piece(std::string& raw) {
    raw.clear();
    if (!file_) return false;
    int c;
    while (raw.size() < static_cast<std::size_t>(SceneLineBytes) && (c = std::getc(file_)) != EOF) {
        raw.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !raw.empty();
}

bool SceneReader::Next(std::string& line) {
    if (haveFirst_) {
        line = std::move(firstLine_);
        firstLine_.clear();
        haveFirst_ = false;
    } else {
        if (!Piece(line)) return false;
        if (scrambled_) Descramble(line.data(), keyPosition_, line.size());
    }
    ++number_;
    util::SpaceEmptyFields(line);
    util::CutLineEnd(line);
    // A NUL inside a line ends it, as it would end the text everywhere else in the game.
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

std::vector<std::string> SceneFields(std::string_view line) {
    std::vector<std::string> fields;
    const std::string text(line);
    util::Tokenizer tok;
    for (const char* f = tok.Next(text.c_str(), ",\r\n"); f; f = tok.Next(nullptr, ",\r\n")) fields.emplace_back(f);
    return fields;
}

}  // namespace zv
