// Reading and writing ship files, sealed ones included.
#include "ship/ship_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/build_config.h"
#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "ship/assembly.h"
#include "ship/scramble.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

constexpr std::size_t kLineBytes = 1023;  // the longest line the reader takes at once

// Reads a file's bytes the way the C library does in one of its two modes: in text mode a CR LF
// pair reads as one LF. The position is always counted in bytes of the file.
class ShipStream {
public:
    // Keeps only a view, so the bytes must outlive the stream.
    ShipStream(std::string_view bytes, bool text) : bytes_(bytes), text_(text) {}

    // Returns the byte as 0 to 255, which keeps 0xFF apart from EOF. In text mode "A\r\nB" gives
    // A, LF, B while the position goes 1, 3, 4; a CR without an LF after it comes through
    // unchanged.
    int Get() {
        if (pos_ >= bytes_.size()) return EOF;
        const unsigned char c = static_cast<unsigned char>(bytes_[pos_]);
        if (text_ && c == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') {
            pos_ += 2;
            return '\n';
        }
        ++pos_;
        return c;
    }
    // Like fgets with a buffer of kLineBytes + 1: up to kLineBytes bytes, ending after an LF.
    bool Line(std::string& out) {
        // A longer line comes out in pieces: 1500 bytes give 1023 and then 477. False means that
        // no bytes were left, so an empty line, which still holds its LF, returns true.
        out.clear();
        while (out.size() < kLineBytes) {
            const int c = Get();
            if (c == EOF) break;
            out.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        return !out.empty();
    }
    // Like fread: the number of bytes read.
    std::size_t Read(unsigned char* dest, std::size_t n) {
        // Counts bytes as delivered, not as stored. In text mode a CR LF pair inside a record
        // counts once and shifts everything after it by one, which is why the mode matters for the
        // binary grid.
        std::size_t got = 0;
        while (got < n) {
            const int c = Get();
            if (c == EOF) break;
            dest[got++] = static_cast<unsigned char>(c);
        }
        return got;
    }
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    std::string_view bytes_;
    bool text_;
    std::size_t pos_ = 0;
};

std::string FirstField(const std::string& line) {
    util::Tokenizer tok;
    const char* f = tok.Next(line.c_str(), ",");
    return f ? std::string(f) : std::string();
}

// A substring test, so a field with "zvShipE" also passes the test for "zvShip".
bool Contains(std::string_view text, std::string_view needle) { return util::FindText(text, needle) != std::string_view::npos; }

// The lengths are compared first, so a mere beginning of the mark does not match; the - 1 leaves
// out the closing NUL.
bool IsMakerMark(const char* mark) {
    constexpr std::size_t n = sizeof(build::MakerMark) - 1;
    return mark && std::strlen(mark) == n && std::memcmp(mark, build::MakerMark, n) == 0;
}

// Lowest byte first on any machine: 10 01 00 00 in hex is 16 + 256 = 272, and four FF bytes give
// -1. Widening before the shift keeps the top byte from overflowing a signed int.
std::int32_t ReadInt32(const unsigned char* p) {
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}
float ReadFloat(const unsigned char* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(ReadInt32(p));
    float f;
    std::memcpy(&f, &v, sizeof f);
    return std::isfinite(f) ? f : 0.0f;  // a garbled angle would poison every turn of the block
}
// The mirror of ReadInt32; the shift works on the unsigned value, so -1 is written as four FF
// bytes.
void PutInt32(std::string& out, std::int32_t value) {
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutFloat(std::string& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    PutInt32(out, static_cast<std::int32_t>(v));
}

std::string CutLine(std::string line) {
    util::CutLineEnd(line);
    return line;
}

// One attempt at the grid and the lines after it. 0, -3 or -4.
int ReadAttempt(std::string_view bytes, bool text, int blockCount, ShipFileData& out) {
    ShipStream in(bytes, text);
    std::string line;
    in.Line(line);
    // For a mark that is neither null nor the maker's, this is the first time the header is
    // checked.
    if (!Contains(FirstField(line), "zvShip")) return ShipBadHeaderAgain;
    // The line is read past without a look at its number; the grid is taken as ShipGrid cells on
    // each side.
    in.Line(line);  // "bNum:16"

    bool shortRecord = false;
    unsigned char rec[ShipCellBytes];
    for (int l = 0; l < ShipGrid && !shortRecord; ++l)
        for (int r = 0; r < ShipGrid && !shortRecord; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                DesignCell& cell = out.cells[l][r][c];
                cell = DesignCell{};
                // The break leaves the innermost loop and the flag stops the outer two. Cells
                // after this one are not written in this attempt, so `out` holds a usable grid
                // only with ShipReadOk.
                if (in.Read(rec, sizeof rec) != sizeof rec) {
                    shortRecord = true;
                    break;
                }
                const int present = ReadInt32(rec);
                const int type = ReadInt32(rec + 4);
                for (int k = 0; k < 3; ++k) cell.rotation[k] = ReadFloat(rec + 8 + 4 * k);
                // With a blockCount of 300, type 299 is kept, while type 300 turns into present 0
                // and type -1. The rotation is stored in both cases.
                const bool block = present == 1 && type >= 0 && type < blockCount;
                // Anything that is not a known block is an empty cell, presence included.
                cell.present = block ? 1 : 0;
                cell.blockType = block ? type : -1;
            }

    in.Line(line);  // the empty line after the grid
    std::string name, note, tag;
    if (in.Line(line)) name = CutLine(line);
    if (in.Line(line)) note = CutLine(line);
    // Keeps the last line that is not empty: after the lines "0" and "Data" the tag is "Data". The
    // kind line is passed over this way and is not handed to the caller.
    while (in.Line(line)) {
        std::string cut = CutLine(line);
        if (!cut.empty()) tag = cut;
    }
    util::CopyText(out.name, name);
    util::CopyText(out.designNote, note);
    util::CopyText(out.modTag, tag);
    if (shortRecord || !in.AtEnd()) return ShipShortGrid;
    return ShipReadOk;
}

// A sealed file: line 1 replaced by a plain header, the rest unsealed the way the game's temporary
// copy came out (read and written in text mode, so CR LF pairs survive and a lone LF gains a CR).
std::string UnsealShipFile(std::string_view bytes, std::size_t line1End) {
    std::string rest;
    rest.reserve(bytes.size() - line1End);
    for (std::size_t i = line1End; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        rest.push_back(bytes[i]);
    }
    int keyPos = 0;
    Descramble(rest.data(), keyPos, rest.size());
    char head[64];
    std::snprintf(head, sizeof head, "zvShip,cVer:%d,fVer:%d", VersionNumber, ShipFormatNumber);
    std::string out = head;
    // Room for the worst case, in which each byte is an LF and gains a CR.
    out.reserve(out.size() + rest.size() * 2);
    for (char c : rest) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace

int ParseShipFile(std::string_view bytes, const char* makerMark, int blockCount, ShipFileData& out) {
    // Cleared up front so that an early return leaves empty texts; the cells are not cleared here.
    out.name[0] = out.designNote[0] = out.modTag[0] = '\0';
    out.sealed = out.textMode = false;

    ShipStream first(bytes, true);
    std::string line1;
    first.Line(line1);
    const std::string field = FirstField(line1);
    bool sealed = false;
    if (!makerMark) {
        if (!Contains(field, "zvShip")) return ShipBadHeader;
    } else if (IsMakerMark(makerMark)) {
        if (!Contains(field, "zvShip")) return ShipBadHeader;
        sealed = Contains(field, "zvShipE");
    }
    // Any other mark: line 1 is not looked at here.

    int cVer = 0;
    // In "zvShip,cVer:95,fVer:10" the match is at 7 and the number starts 5 further on, giving 95.
    // Without the field cVer stays 0, which starts in text mode.
    const std::size_t at = util::FindText(line1, "cVer:");
    if (at != std::string::npos) cVer = util::ParseInt(std::string_view(line1).substr(at + 5));

    std::string unsealed;
    // `body` may come to point into `unsealed`, so that string has to live until both attempts are
    // over.
    std::string_view body = bytes;
    if (sealed) {
        std::size_t end = bytes.find('\n');
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        unsealed = UnsealShipFile(bytes, end);
        body = unsealed;
        out.sealed = true;
    }

    // Version 89 and below is tried in text mode first, later ones in binary, and a short grid
    // gets one more try in the other mode. The second attempt starts again from the first byte and
    // the first cell.
    bool text = cVer <= 89;
    int result = ShipShortGrid;
    for (int attempt = 0; attempt < 2; ++attempt, text = !text) {
        result = ReadAttempt(body, text, blockCount, out);
        // The other mode would read the same header field, so a retry could not help.
        if (result == ShipBadHeaderAgain) return result;
        if (result == ShipReadOk) {
            out.textMode = text;
            return ShipReadOk;
        }
    }
    return ShipShortGrid;
}

std::string FormatShipFile(const ShipDesign& design, std::string_view designNote, int kind,
                           std::string_view dataFolder) {
    std::string out;
    out.reserve(ShipCellCount * ShipCellBytes + 512);
    char head[96];
    std::snprintf(head, sizeof head, "zvShip,cVer:%d,fVer:%d\r\nbNum:%d\r\n", VersionNumber, ShipFormatNumber,
                  ShipGrid);
    out += head;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                // Presence, type and three angles take 4 + 4 + 12 = 20 bytes. Their order, and
                // that of the loops, must match ReadAttempt.
                const DesignCell& cell = design.cells[l][r][c];
                PutInt32(out, cell.present);
                PutInt32(out, cell.blockType);
                for (float a : cell.rotation) PutFloat(out, a);
            }
    out += "\r\n";
    out.append(design.name, util::FitBytes(design.name, sizeof design.name - 1));
    out += "\r\n";
    // Written as given: a line break inside the note would end it early when it is read back.
    out.append(designNote);
    out += "\r\n";
    out += std::to_string(kind);
    out += "\r\n";
    // Has to stay the last line, because the reader takes the last non-empty line as the tag.
    out.append(dataFolder);
    out += "\r\n";
    return out;
}

int ReadShipFile(Game& g, const char* makerMark, int slot, std::string_view path, int warnForeignMod,
                 int layoutOnly, int slotResetMode, int skipFigures) {
    // Cleared before the first check, so a failed read does not leave the tag of an earlier ship.
    g.ships.lastModTag[0] = '\0';
    if (!ShipSlots::Valid(slot)) return ShipCannotOpen;
    std::string bytes;
    if (!util::IsSafeGamePath(path) || !util::ReadWholeFile(path, bytes, ShipFileMaxBytes)) return ShipCannotOpen;

    auto data = std::make_unique<ShipFileData>();
    const int code = ParseShipFile(bytes, makerMark, BlockCount(g), *data);
    // This header failure returns before the slot is touched; the other parse failures go on to
    // make the slot current and reset it.
    if (code == ShipBadHeader) return code;
    g.ships.current = slot;
    ResetSlot(g, slot, slotResetMode);
    if (code != ShipReadOk) return code;  // the slot stays empty rather than half read

    BattleShip& ship = g.ships[slot];
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) PlaceCell(g, ship, l, r, c, data->cells[l][r][c], !layoutOnly);
    util::CopyText(ship.name, data->name);
    util::CopyText(ship.designNote, data->designNote);

    // A file without a tag gives no warning, and the comparison is sensitive to letter case.
    if (warnForeignMod == 1 && data->modTag[0] && std::strcmp(data->modTag, g.run.DataFolder) != 0) {
        char text[512];
        std::snprintf(text, sizeof text, "[%s]で|造船されています。|性能や一部ブロック等が異なります。", data->modTag);
        ShowMessage(g, text);
        RestoreCursor(g);
    }
    util::CopyText(g.ships.lastModTag, data->modTag);

    if (!skipFigures) {
        // With a nonzero reset mode the plate gets a picture by side, and BuildNamePlate leaves
        // the ship's name alone; with 0 it gets the one without a side.
        BuildNamePlate(g, ship.name, slot, slotResetMode ? 1 : -1, 0);
        AssembleWeapons(g);
        ComputeBounds(g);
        MarkEnclosed(g);
    }
    // Unlike a build from a design, this also needs the Zizido setting to be 1.
    ship.leavesWake = (g.settings.Zizido == 1 && ship.kind != 1) ? 1 : 0;
    return ShipReadOk;
}

int WriteShipFile(Game& g, std::string_view path, int slot) {
    if (!ShipSlots::Valid(slot)) return -1;
    const BattleShip& ship = g.ships[slot];
    // FormatShipFile works on a design record, so the slot's cells are copied into one first and
    // the slot itself stays unchanged.
    auto design = std::make_unique<ShipDesign>();
    util::CopyText(design->name, ship.name);
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& from = g.ships[slot].cells[l][r][c];
                DesignCell& to = design->cells[l][r][c];
                to.present = from.present;
                to.blockType = from.blockType;
                for (int k = 0; k < 3; ++k) to.rotation[k] = from.rotation[k];
            }
    const std::string bytes = FormatShipFile(*design, ship.designNote, ship.kind, g.run.DataFolder);
    return util::WriteFileAtomic(path, bytes) ? 0 : -1;
}

}  // namespace zv
