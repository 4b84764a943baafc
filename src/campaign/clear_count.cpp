// The clear-count line of a mission file. The file is cut into the same pieces the sea loader reads
// (at most 511 bytes, or through an LF), unscrambled as it unscrambles them, and written back piece
// by piece, so that the loader finds every command it found before and the new count.
#include "campaign/clear_count.h"

#include <cstdio>
#include <string>
#include <vector>

#include "campaign/sea_loader.h"
#include "ship/scramble.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

constexpr std::string_view kCommand = "@ClerFlag";

struct Piece {
    std::string text;  // up to its first NUL; unscrambled in a scrambled file
    std::string tail;  // the raw bytes from a NUL on: the loader never reads them
    bool endsLine = false;
};

struct SeaPieces {
    std::string header;  // the raw first piece, line end included
    bool scrambled = false;
    std::vector<Piece> body;
    int clearPiece = -1;        // the last command piece holding "@ClerFlag": the one the summary takes
    int clearValue = 0;
    bool clearIsCommand = false;  // that piece is an "@ClerFlag" command line of its own
};

bool ReadPieces(std::string_view path, SeaPieces& out) {
    std::string bytes;
    if (!util::IsSafeGamePath(path) || !util::FileExists(path) ||
        !util::ReadWholeFile(path, bytes, SeaFileMaxBytes))
        return false;
    std::size_t at = 0;
    auto next = [&](std::string& piece) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        if (end - at > static_cast<std::size_t>(sea::LineBytes)) end = at + sea::LineBytes;
        piece.assign(bytes, at, end - at);
        at = end;
    };
    next(out.header);
    std::string headerText = out.header.substr(0, out.header.find('\0'));
    out.scrambled = sea::HeaderNumber(headerText) >= sea::ScrambledHeader;
    int position = 0;
    while (at < bytes.size()) {
        Piece p;
        next(p.text);
        p.endsLine = p.text.back() == '\n';
        const std::size_t nul = p.text.find('\0');
        if (nul != std::string::npos) {
            p.tail = p.text.substr(nul);
            p.text.resize(nul);
        }
        if (out.scrambled) Descramble(p.text.data(), position, p.text.size());
        std::string line = p.text;
        util::SpaceEmptyFields(line);
        util::CutLineEnd(line);
        if (!line.empty() && line[0] == '@' && sea::Has(line, kCommand)) {
            out.clearPiece = static_cast<int>(out.body.size());
            out.clearValue = sea::Args(line).Int();
            out.clearIsCommand = line.compare(0, kCommand.size(), kCommand) == 0;
        }
        out.body.push_back(std::move(p));
    }
    return true;
}

std::string LineEndOf(const std::string& raw) {
    if (raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0) return "\r\n";
    if (!raw.empty() && raw.back() == '\n') return "\n";
    return "";
}

}  // namespace

int SetClearCount(std::string_view missionPath, int count, int keepUncounted) {
    SeaPieces file;
    if (!ReadPieces(missionPath, file)) {
        std::fprintf(stderr, "clear count: %s cannot be read\n", util::Cp932ToUtf8(missionPath).c_str());
        return 0;
    }
    if (keepUncounted && file.clearPiece >= 0 && file.clearValue == -1) return 1;  // not counted: kept

    const std::string line = std::string(kCommand) + "," + std::to_string(count);
    std::string fileEnd = LineEndOf(file.header);
    if (fileEnd.empty()) fileEnd = "\r\n";
    if (file.clearPiece >= 0 && file.clearIsCommand) {
        Piece& p = file.body[static_cast<std::size_t>(file.clearPiece)];
        const bool last = file.clearPiece + 1 == static_cast<int>(file.body.size());
        // A piece cut from a longer line still has to end before the next piece begins.
        std::string end = LineEndOf(p.text + p.tail);
        if (end.empty() && !last) end = "\r\n";
        p.text = line + end;
        p.tail.clear();
    } else {
        // No line of its own: a new last line, which the summary read takes over any before it.
        const bool open = file.body.empty() ? LineEndOf(file.header).empty() : !file.body.back().endsLine;
        Piece p;
        p.text = (open ? fileEnd : "") + line + fileEnd;
        file.body.push_back(std::move(p));
    }

    std::string out = file.header;
    int position = 0;
    for (Piece& p : file.body) {
        if (file.scrambled) Descramble(p.text.data(), position, p.text.size());
        out += p.text;
        out += p.tail;
    }
    if (!util::WriteFileAtomic(missionPath, out)) {
        std::fprintf(stderr, "clear count: %s cannot be rewritten\n", util::Cp932ToUtf8(missionPath).c_str());
        return 0;
    }
    return 1;
}

int GetClearCount(std::string_view missionPath) {
    SeaPieces file;
    if (!ReadPieces(missionPath, file) || file.clearPiece < 0) return -1;
    return file.clearValue;
}

int SummaryClearCount(std::string_view missionPath) {
    SeaPieces file;
    if (!ReadPieces(missionPath, file)) return -1;
    return file.clearPiece < 0 ? 0 : file.clearValue;
}

int ResetClearCounts(std::string_view seaFolder) {
    int done = 0;
    const int count = util::CountSeaFiles(seaFolder);
    for (int i = 0; i < count; ++i) done += SetClearCount(util::NthSeaFile(seaFolder, i), 0, 1);
    return done;
}

}  // namespace zv
