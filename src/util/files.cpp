// Dates for the daily counters, file kinds by their first line, file times, the sea-file walk and tree copies.
#include "util/files.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/path.h"
#include "util/text.h"

namespace util {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // A 400-year era, rounded down for negative years so that yoe stays in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the year from 1 March (0): 1 January gives (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day 0 to 1970-01-01: era 4 and doe 135080 give
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and eras.
void CivilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count first, so the division by 365 gives the year within
    // the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year they were moved out of.
    y = yoe + era * 400 + (m <= 2);
}

// Division rounding down, where C++ rounds toward zero: -1 / 12 gives -1 here, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Bounds the recursion of WalkSeaFiles; folders nested deeper add nothing to the count.
constexpr int kMaxDepth = 32;

// lstat looks at the link itself, so a link to a folder is not a real folder and cannot lead the
// walk in a circle.
bool IsRealFolder(std::string_view gamePath) {
    struct stat st;
    return lstat(DiskPath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the sea files below `folder` in ListDirectory order. `index` counts down; when it passes
// 0 the game path lands in `found`. Every path seen lands in `all` when given. Returns the number of
// sea files seen.
int WalkSeaFiles(std::string_view folder, int depth, int& index, std::string* found,
                 std::vector<std::string>* all = nullptr) {
    if (depth > kMaxDepth) return 0;
    int count = 0;
    for (const DirEntry& entry : ListDirectory(folder)) {
        const std::string path = JoinPath(folder, entry.name);
        if (entry.isFile) {
            if (FileKind(path) != kFileSea) continue;
            ++count;
            if (all) all->push_back(path);
            // `index` is one counter shared by reference through the whole recursion, so it
            // numbers sea files across folders.
            if (found && index-- == 0) {
                *found = path;
                return count;
            }
        } else if (IsRealFolder(path)) {  // symlinked folders are not followed
            count += WalkSeaFiles(path, depth + 1, index, found, all);
            // A non-empty `found` is the stop signal for the outer levels, so it must be empty
            // when the walk starts.
            if (found && !found->empty()) return count;
        }
    }
    return count;
}

}  // namespace

int AddDays(std::string_view date, int days) {
    // A part that lies beyond the end of a short date reads as 0.
    auto part = [&](std::size_t from, std::size_t length) {
        return from < date.size() ? ParseInt(date.substr(from, length)) : 0;
    };
    std::int64_t year = part(0, 4), month = part(4, 2), day = part(6, 2);
    // Out-of-range months and days roll over the way mktime does.
    year += FloorDiv(month - 1, 12);
    // Must follow the year step, which needs the month before it is reduced. Month 13 becomes
    // month 1 of the next year, month 0 becomes month 12 of the year before.
    month -= FloorDiv(month - 1, 12) * 12;
    // Counting from the first of the month lets any day number roll over: "20240228" plus 2 days
    // gives 20240301.
    const std::int64_t serial = DaysFromCivil(year, month, 1) + (day - 1) + days;
    CivilFromDays(serial, year, month, day);
    const std::int64_t value = year * 10000 + month * 100 + day;
    // Clamped, as an extreme year and day count may not fit the yyyymmdd form in an int.
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

int FileKind(std::string_view gamePath) {
    std::FILE* file = OpenFile(gamePath, "rb");
    if (!file) return kFileOther;
    std::string line;
    const bool gotLine = LineReader(file).Next(line, 1024);
    std::fclose(file);
    if (!gotLine) return kFileOther;
    Tokenizer tokenizer;
    // `field` points into the tokenizer's own copy, so the tokenizer must outlive its use. Leading
    // empty fields are skipped, so this is the first field with text.
    const char* field = tokenizer.Next(line.c_str(), ",");
    if (!field) return kFileOther;
    // The mark may stand anywhere in the field, and the ship test comes first, so a field holding
    // both marks is a ship.
    if (FindText(field, "zvShip") != std::string_view::npos) return kFileShip;  // also "zvShipE"
    if (FindText(field, "zvSea") != std::string_view::npos) return kFileSea;
    return kFileOther;
}

bool FileWriteTime(std::string_view gamePath, LocalStamp& out) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(DiskPath(gamePath), ec);
    if (ec) return false;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before to_time_t.
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return false;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    return true;
}

int CountSeaFiles(std::string_view folder) {
    int unused = 0;
    // With no `found` the walk never stops early, so the count covers the whole tree.
    return WalkSeaFiles(folder, 0, unused, nullptr);
}

std::string NthSeaFile(std::string_view folder, int index) {
    std::string found;
    if (index < 0) return found;
    WalkSeaFiles(folder, 0, index, &found);
    return found;
}

std::vector<std::string> SeaFiles(std::string_view folder) {
    std::vector<std::string> all;
    int unused = 0;
    WalkSeaFiles(folder, 0, unused, nullptr, &all);
    return all;
}

// Files and folders both count, matching the range of indexes NthEntry accepts.
int CountEntries(std::string_view folder) { return static_cast<int>(ListDirectory(folder).size()); }

NthEntryResult NthEntry(std::string_view folder, int index) {
    NthEntryResult result;
    if (index < 0) return result;
    std::vector<DirEntry> entries = ListDirectory(folder);
    if (static_cast<std::size_t>(index) >= entries.size()) return result;
    result.found = true;
    result.isFile = entries[static_cast<std::size_t>(index)].isFile;
    result.name = std::move(entries[static_cast<std::size_t>(index)].name);
    return result;
}

bool CopyTree(std::string_view source, std::string_view destination) {
    // Both paths are checked before the disk is touched, because DiskPath itself does not reject
    // "..".
    if (!IsSafeGamePath(source) || !IsSafeGamePath(destination)) {
        std::fprintf(stderr, "files: refusing to copy between unsafe paths\n");
        return false;
    }
    namespace fs = std::filesystem;
    const fs::path from = DiskPath(source), to = DiskPath(destination);
    std::error_code ec;
    const fs::file_status status = fs::status(from, ec);
    if (ec || !fs::exists(status)) return false;
    // A folder needs the destination itself, a single file only the folder above it.
    if (fs::is_directory(status)) {
        fs::create_directories(to, ec);
    } else if (to.has_parent_path()) {
        fs::create_directories(to.parent_path(), ec);
    }
    // Errors from making folders are dropped here; the copy below decides the result.
    ec.clear();
    // Merges into an existing destination: files of the same name are replaced, others there stay.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "files: cannot copy %s to %s: %s\n", from.c_str(), to.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool DeleteTree(std::string_view gamePath) {
    if (!IsSafeGamePath(gamePath)) {
        std::fprintf(stderr, "files: refusing to delete an unsafe path\n");
        // The result is true for a refused path and for a failed removal too, so callers cannot
        // learn the outcome from it.
        return true;
    }
    std::error_code ec;
    std::filesystem::remove_all(DiskPath(gamePath), ec);
    return true;
}

bool IsImageFile(std::string_view path) {
    const std::size_t dot = path.rfind('.');  // '.' is never a trail byte
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = path.substr(dot);
    for (std::string_view known : {".jpg", ".jpeg", ".png", ".bmp", ".tga", ".dds"}) {
        // Only the beginning is compared, so ".pngx" passes while ".PNG" does not.
        if (extension.substr(0, known.size()) == known) return true;
    }
    return false;
}

}  // namespace util
