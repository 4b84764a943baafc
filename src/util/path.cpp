// Game paths onto the disk: components are matched against what exists ignoring ASCII case, and
// every file the game opens, writes or lists goes through here.
#include "util/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "util/cp932.h"

namespace util {
namespace {

// Maps CP932 game paths to UTF-8 disk paths and reads, writes and lists files through them.
// DiskPath is the centre: it splits a path by whole characters and looks each component up on disk
// at every call, with nothing cached. ListDirectory goes the other way and turns disk names back
// into CP932. IsSafeGamePath is a separate gate that the file functions do not call, so callers
// with outside paths must ask it first.
bool IsSeparator(std::string_view ch) { return ch == "\\" || ch == "/"; }

// Components of a game path, split on '\' and '/' by characters (a trail byte may be 0x5C).
std::vector<std::string_view> SplitGamePath(std::string_view gamePath) {
    std::vector<std::string_view> parts;
    std::size_t start = 0, pos = 0;
    while (pos < gamePath.size()) {
        const std::size_t n = CharacterLength(gamePath, pos);
        if (IsSeparator(gamePath.substr(pos, n))) {
            parts.push_back(gamePath.substr(start, pos - start));
            start = pos + n;
        }
        pos += n;
    }
    // The tail is added even when empty, so "a\" gives "a" and "", and an empty path gives one
    // empty part.
    parts.push_back(gamePath.substr(start));
    return parts;
}

// Leaves bytes above 0x7F alone, so the UTF-8 names compared with it keep their multi-byte
// characters intact.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

bool Exists(const std::string& diskPath) {
    // lstat also finds a link whose target is missing, since the name itself is taken.
    struct stat st;
    return lstat(diskPath.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case (the smallest such name when
// several do); empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        // readdir has no fixed order; taking the smallest match keeps the choice the same on every
        // run.
        if (EqualsIgnoringAsciiCase(entryName, name) && (best.empty() || entryName < best)) best = entryName;
    }
    closedir(dir);
    return best;
}

}  // namespace

bool IsSafeGamePath(std::string_view gamePath) {
    if (gamePath.empty()) return false;
    if (gamePath.front() == '\\' || gamePath.front() == '/') return false;
    if (gamePath.find('\0') != std::string_view::npos) return false;
    // ':' and '.' are never trail bytes; this also rules out drive letters like "C:".
    if (gamePath.find(':') != std::string_view::npos) return false;
    bool namesSomething = false;
    for (std::string_view part : SplitGamePath(gamePath)) {
        // Only a whole component counts, so a name such as "a..b" is allowed.
        if (part == "..") return false;
        if (!part.empty() && part != ".") namesSomething = true;
    }
    return namesSomething;  // "." or ".\" would be the game folder itself
}

std::string DiskPath(std::string_view gamePath) {
    std::string result;
    bool resolving = true;  // once a component is missing, nothing below it exists either
    for (std::string_view part : SplitGamePath(gamePath)) {
        // Dropping empty parts also drops a leading separator, so the result stays relative; ".."
        // is kept as it stands.
        if (part.empty() || part == ".") continue;
        const std::string name = Cp932ToUtf8(part);
        const std::string folder = result.empty() ? std::string(".") : result;
        std::string candidate = result.empty() ? name : result + "/" + name;
        // The exact spelling is tried first; the folder is searched only when that fails.
        if (resolving && !Exists(candidate)) {
            const std::string match = FindIgnoringCase(folder, name);
            if (!match.empty()) {
                candidate = result.empty() ? match : result + "/" + match;
            } else {
                // With "Media" on disk but no "New" in it, "media\New\A.png" becomes
                // "Media/New/A.png": the rest is appended as written, without lookups.
                resolving = false;
            }
        }
        result = std::move(candidate);
    }
    return result.empty() ? std::string(".") : result;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    std::size_t last = 0;
    // Finds the start of the last character. The final byte alone would mislead, since 0x5C can be
    // the second half of a double-byte character, and the separator would then be left out.
    for (std::size_t pos = 0; pos < folder.size(); pos += CharacterLength(folder, pos)) last = pos;
    if (!IsSeparator(folder.substr(last))) out += '\\';
    out += name;
    return out;
}

std::FILE* OpenFile(std::string_view gamePath, const char* mode) {
    return std::fopen(DiskPath(gamePath).c_str(), mode);
}

bool FileExists(std::string_view gamePath) {
    const std::string disk = DiskPath(gamePath);
    struct stat st;
    // stat follows links, so a link to a readable regular file counts.
    return stat(disk.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(disk.c_str(), R_OK) == 0;
}

bool DirectoryExists(std::string_view gamePath) {
    struct stat st;
    return stat(DiskPath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(std::string_view gamePath, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::FILE* file = OpenFile(gamePath, "rb");
    if (!file) return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n == 0) {
            // fread returns 0 both at the end and on an error; only ferror tells them apart.
            ok = !std::ferror(file);
            break;
        }
        // Tested before appending, so `out` never grows past the limit; a file of exactly
        // `maxBytes` still loads.
        if (out.size() + n > maxBytes) {
            std::fprintf(stderr, "path: %s is larger than %zu bytes\n", DiskPath(gamePath).c_str(), maxBytes);
            ok = false;
            break;
        }
        out.append(buffer, n);
    }
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

bool WriteFileAtomic(std::string_view gamePath, std::string_view bytes) {
    const std::string target = DiskPath(gamePath);
    // Beside the target, so the rename stays within one folder; the process id keeps two running
    // copies from sharing a temporary file.
    const std::string temp = target + ".tmp" + std::to_string(static_cast<long>(getpid()));
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "path: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands before `&& ok` here and below so that it runs even after a failure;
    // otherwise the file could stay open.
    ok = std::fflush(file) == 0 && ok;
    // fflush hands the data to the system and fsync to the disk. Both come before the rename, so
    // the target's name is not given to contents still waiting to be written.
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    // Skipped after any failure, which leaves the old target as it was.
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "path: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
    }
    return ok;
}

bool MakeDirectory(std::string_view gamePath) {
    std::error_code ec;
    const std::string disk = DiskPath(gamePath);
    std::filesystem::create_directories(disk, ec);
    // create_directories returns false for a folder that already exists, so the result comes from
    // asking whether it is there now.
    return std::filesystem::is_directory(disk, ec);
}

bool RemoveFile(std::string_view gamePath) { return std::remove(DiskPath(gamePath).c_str()) == 0; }

// `to` is matched ignoring case as well, so an existing file spelled in other letter case is
// replaced, not joined by a second one.
bool RenameFile(std::string_view from, std::string_view to) {
    return std::rename(DiskPath(from).c_str(), DiskPath(to).c_str()) == 0;
}

std::vector<DirEntry> ListDirectory(std::string_view gamePath) {
    std::vector<DirEntry> entries;
    const std::string folder = DiskPath(gamePath);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        DirEntry item;
        if (!Utf8ToCp932Exact(entry->d_name, item.name)) continue;  // no CP932 spelling: invisible to the game
        struct stat st;
        // Uses the raw disk name, with no second lookup. Links are followed; folders and broken
        // links both leave isFile false.
        item.isFile = stat((folder + "/" + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        entries.push_back(std::move(item));
    }
    closedir(dir);
    // Orders by CP932 bytes. NthEntry and the sea-file walk number entries by position, so they
    // depend on this order.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

bool LineReader::Next(std::string& line, std::size_t maxBytes) {
    line.clear();
    if (!file_) return false;
    // One byte less than `maxBytes`: 1024 keeps at most 1023 bytes.
    const std::size_t limit = maxBytes > 0 ? maxBytes - 1 : 0;
    bool readAny = false;
    int c;
    while ((c = std::getc(file_)) != EOF) {
        readAny = true;
        // One byte past the limit is kept so the cut can see a double-byte character across it.
        if (line.size() <= limit) line.push_back(static_cast<char>(c));
        // Reading goes on to the line end even when bytes are no longer kept, so the next call
        // starts on a new line.
        if (c == '\n') break;
    }
    // With `maxBytes` 4 the limit is 3: "ab" and a double-byte character are held as 4 bytes, then
    // cut to "ab".
    if (line.size() > limit) line.resize(FitBytes(line, limit));
    // A last line without a line feed still counts; false means no byte was left to read.
    return readAny;
}

}  // namespace util
