// The file chooser's name work: wildcard patterns, the folder listing and what a typed name means.
#include <algorithm>

#include "app/file_chooser.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

constexpr std::size_t kMaxPathBytes = 259;  // paths travel in 260-byte records

// Takes a whole character, not a byte. The second byte of a double-byte CP932 character can equal
// '\', as in 0x95 0x5C, and a two-byte view never compares equal to a separator.
bool IsSeparator(std::string_view ch) { return ch == "\\" || ch == "/"; }

// The characters of a CP932 text, each one or two bytes.
std::vector<std::string_view> Characters(std::string_view text) {
    // The views point into text, which must outlive them.
    std::vector<std::string_view> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = util::CharacterLength(text, pos);
        out.push_back(text.substr(pos, n));
        pos += n;
    }
    return out;
}

// Changes only A to Z, whatever the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return LowerAscii(a[0]) == LowerAscii(b[0]);
    // Double-byte characters must match exactly. Their second byte can fall among the ASCII
    // letters, and folding it would make different characters equal.
    return a == b;
}

// One pattern against one name; '*' any run of characters, '?' one character.
bool MatchOne(std::string_view name, std::string_view pattern) {
    // The loop below would demand a dot for "*.*", so that pattern is answered here.
    if (pattern == "*.*" || pattern == "*") return true;
    const std::vector<std::string_view> n = Characters(name), p = Characters(pattern);
    std::size_t i = 0, j = 0, starJ = std::string_view::npos, starI = 0;
    while (i < n.size()) {
        if (j < p.size() && p[j] == "*") {
            // Remembers the latest star and lets it match nothing at first. Going back to the
            // latest star is enough, as an earlier one could gain nothing by taking more.
            starJ = j++;
            starI = i;
        } else if (j < p.size() && (p[j] == "?" || SameCharacter(p[j], n[i]))) {
            ++i;
            ++j;
        } else if (starJ != std::string_view::npos) {
            // A mismatch after a star lets the star take one more character and tries the rest
            // again. For "a.b.dat" against "*.dat" the first dot fits, 'b' fails against 'd', and
            // the star grows until it holds "a.b".
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == "*") ++j;
    // Pattern left over means the name was too short, as with "a.da" against "*.dat".
    return j == p.size();
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Sorting key: ASCII letters folded, then the bytes as they are.
bool NameLess(const ChooserEntry& a, const ChooserEntry& b) {
    const std::size_t n = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so double-byte characters sort after ASCII even where char is
        // signed.
        const unsigned char x = static_cast<unsigned char>(LowerAscii(a.name[i]));
        const unsigned char y = static_cast<unsigned char>(LowerAscii(b.name[i]));
        if (x != y) return x < y;
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    // Names that differ only in case still get a fixed order, "SHIP" before "Ship".
    return a.name < b.name;
}

// Splits at '\' and '/', never inside a double-byte character.
std::vector<std::string> SplitComponents(std::string_view path) {
    // Starts with one empty part, so back() is always valid and n separators give n + 1 parts:
    // "a\b\" becomes "a", "b" and "".
    std::vector<std::string> parts(1);
    for (std::string_view ch : Characters(path)) {
        if (IsSeparator(ch)) {
            parts.emplace_back();
        } else {
            parts.back() += ch;
        }
    }
    return parts;
}

std::string JoinComponents(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out = util::JoinPath(out, part);
    return out;
}

bool HasExtension(std::string_view name) {
    for (std::string_view ch : Characters(name)) {
        // A dot anywhere counts, so "v1.2" gets no default extension.
        if (ch == ".") return true;
    }
    return false;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view patterns) {
    while (true) {
        const std::size_t cut = util::FindAnyOf(patterns, ";");
        const std::string_view one = TrimBlanks(patterns.substr(0, cut));
        // Empty pieces are skipped, so an empty pattern list matches nothing here.
        // ListChooserEntries tests for that case itself and shows all files.
        if (!one.empty() && MatchOne(name, one)) return true;
        if (cut == std::string_view::npos) return false;
        patterns.remove_prefix(cut + 1);
    }
}

std::vector<ChooserEntry> ListChooserEntries(std::string_view folder, std::string_view patterns) {
    std::vector<ChooserEntry> folders, files;
    for (const util::DirEntry& e : util::ListDirectory(folder)) {
        // This also drops any "." and ".." in the listing; the way up is added below, only where
        // there is one.
        if (e.name.empty() || e.name[0] == '.') continue;
        if (e.isFile) {
            if (patterns.empty() || MatchesPattern(e.name, patterns)) files.push_back({e.name, false});
        } else if (util::DirectoryExists(util::JoinPath(folder, e.name))) {
            // Folders ignore the patterns, so the player can still walk through them under a
            // narrow filter.
            folders.push_back({e.name, true});
        }
    }
    std::sort(folders.begin(), folders.end(), NameLess);
    std::sort(files.begin(), files.end(), NameLess);
    std::vector<ChooserEntry> out;
    // Added after the sorting, so it stays in front.
    if (!folder.empty()) out.push_back({"..", true});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

std::string ParentFolder(std::string_view folder) {
    std::size_t last = std::string_view::npos;
    for (std::size_t pos = 0; pos < folder.size();) {
        const std::size_t n = util::CharacterLength(folder, pos);
        // Walks by character so that only real separators count. In "Data\Ship" the last is at 4,
        // which gives "Data".
        if (IsSeparator(folder.substr(pos, n))) last = pos;
        pos += n;
    }
    return last == std::string_view::npos ? std::string() : std::string(folder.substr(0, last));
}

int ResolveTypedName(std::string_view folder, std::string_view typed, std::string_view defaultExtension,
                     std::string& out) {
    // Cleared first, so a negative result leaves it empty.
    out.clear();
    typed = TrimBlanks(typed);
    if (typed.empty()) return kTypedEmpty;
    if (typed.front() == '\\' || typed.front() == '/') return kTypedRefused;
    // ':' would name a drive; the rest cannot be in a file name on every system the game runs on,
    // and '|' would break the name across lines in a message.
    if (util::FindAnyOf(typed, ":*?\"<>|") != std::string_view::npos) return kTypedRefused;

    std::vector<std::string> parts = SplitComponents(typed);
    // A separator at the end, as in "Sub\", leaves an empty last part and says that a folder is
    // meant.
    const bool endsWithSeparator = parts.back().empty();
    if (endsWithSeparator) parts.pop_back();
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        // An empty part here comes from a doubled separator. ".." is refused even where it would
        // stay inside the game folder.
        if (part.empty() || part == "..") return kTypedRefused;
        if (part != ".") kept.push_back(part);
    }
    std::string path = util::JoinPath(folder, JoinComponents(kept));
    // Only "." parts were typed, which means the current folder.
    if (kept.empty()) {
        out.assign(folder);
        return kTypedFolder;
    }
    if (path.size() > kMaxPathBytes || !util::IsSafeGamePath(path)) return kTypedRefused;
    // Tested before the extension is added, so typing the name of a folder opens it instead of
    // naming a file such as "Ship.dat".
    if (util::DirectoryExists(path)) {
        out = std::move(path);
        return kTypedFolder;
    }
    if (endsWithSeparator) return kTypedRefused;  // a folder that is not there

    // A reference into kept, so the changes below are picked up when the path is joined again.
    std::string& name = kept.back();
    if (name.back() == '.') {
        // A name that ends in a dot asks for no extension at all.
        while (!name.empty() && name.back() == '.') name.pop_back();
        if (name.empty()) return kTypedRefused;
    } else if (!defaultExtension.empty() && !HasExtension(name)) {
        name += '.';
        name += defaultExtension;
    }
    path = util::JoinPath(folder, JoinComponents(kept));
    // Checked again because the name has changed: a path of 257 bytes passes the first check, but
    // with ".dat" it has 261 and is refused.
    if (path.size() > kMaxPathBytes || !util::IsSafeGamePath(path)) return kTypedRefused;
    out = std::move(path);
    return kTypedFile;
}

}  // namespace zv
