// Reading the game's table files: the file itself, its lines and its comma columns.
#include "data/table_text.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "kit/kit.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

// Fetches a table file whole into memory and cuts it into lines and comma fields for the table
// parsers. ReadTableFile settles on one path before opening, taking the "Data" folder when the
// given one is unsafe or lacks the file; it returns -1 when nothing opens and -2 when the file is
// too large, with the output left empty in both cases. ForEachTableLine then drives a callback per
// line, and Columns hands out the fields of one line in order.
int ReadTableFile(std::string_view dataFolder, std::string_view name, std::string& out) {
    out.clear();
    std::string path = util::JoinPath(dataFolder, name);
    if (!util::IsSafeGamePath(path) || !util::FileExists(path)) path = util::JoinPath("Data", name);
    std::FILE* f = util::OpenFile(path, "rb");
    if (!f) return -1;
    std::string bytes;
    char chunk[65536];
    std::size_t got = 0;
    // Read in pieces up to one byte past the limit, which tells an oversized file from one that fits.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kTableFileBytes) {
        bytes.append(chunk, got);
    }
    std::fclose(f);
    if (bytes.size() > kTableFileBytes) {
        std::fprintf(stderr, "table file %s is larger than %zu bytes: not read\n", util::DiskPath(path).c_str(),
                     kTableFileBytes);
        return -2;
    }
    out.swap(bytes);
    return 0;
}

void ForEachTableLine(std::string_view bytes, const std::function<bool(std::string& line)>& row) {
    // An empty buffer is turned away first, since fmemopen may refuse a size of zero.
    if (bytes.empty()) return;
    // The stream only reads, so the const_cast leads to no write. The bytes must outlive the loop.
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!f) return;
    util::LineReader reader(f);
    std::string line;
    while (reader.Next(line, kTableLineBytes)) {
        util::CutLineEnd(line);
        // The callback gets the loop's own buffer and may rewrite it; returning false ends the
        // pass.
        if (!row(line)) break;
    }
    std::fclose(f);
}

std::string FirstField(std::string_view line) {
    util::Tokenizer tok;
    // A string_view need not end in a zero byte, which the tokenizer's C string requires.
    const std::string copy(line);
    const char* first = tok.Next(copy.c_str(), ",");
    return first ? std::string(first) : std::string();
}

float TableNumber(const char* field) {
    if (!field) return 0.0f;
    const double value = util::ParseNumber(field);
    // Converting a double beyond the float range is undefined, so 1e39, infinities and NaN all
    // become 0.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(value);
}

// Without a kit there is no window to close, so a pass without one runs to its end.
bool WindowClosing(kit::Kit* kit) { return kit && kit->ProcessMessages() != 0; }

}  // namespace zv

namespace zv {

const char* Columns::Next() {
    if (restart_) {
        // The first call hands over the text and forgets it; later calls pass null to go on from
        // the last position.
        const char* text = restart_;
        restart_ = nullptr;
        return tok_.Next(text, ",");
    }
    return tok_.Next(nullptr, ",");
}

std::string_view Columns::Text() {
    const char* f = Next();
    // A missing field and an empty one look alike here; callers that need a default for a missing
    // column use Next.
    return f ? std::string_view(f) : std::string_view();
}

int Columns::Int() { return util::ParseInt(Text()); }

float Columns::Number() { return TableNumber(Next()); }

int CountTableRows(std::string_view bytes, bool (*isTag)(std::string_view tag)) {
    int count = 0;
    ForEachTableLine(bytes, [&](std::string& line) {
        if (isTag(FirstField(line))) ++count;
        // Stops at the row limit, which also caps how many rows the parsers allocate and fill.
        return count < kTableRowLimit;
    });
    return count;
}

}  // namespace zv
