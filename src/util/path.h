// Game paths and the disk: the game writes paths as its data do ("Media\Img\Menu\Bar.png", CP932,
// '\' separators, any letter case); this module maps them onto the real folders and does all file access.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// Relative, inside the game folder: not empty, no drive or ':', no leading separator, no ".."
// component, no NUL, and naming something below the game folder (not "." itself).
// Paths that come from data files, scripts, the server or peers must pass this before use.
bool IsSafeGamePath(std::string_view gamePath);

// The UTF-8 disk path (relative to the working folder) of a game path: '\' and '/' both separate,
// each component is matched case-insensitively against what exists; missing components keep their
// spelling. An empty game path maps to ".".
std::string DiskPath(std::string_view gamePath);

// Joins two game paths with '\'.
std::string JoinPath(std::string_view folder, std::string_view name);

std::FILE* OpenFile(std::string_view gamePath, const char* mode);
bool FileExists(std::string_view gamePath);       // a readable regular file
bool DirectoryExists(std::string_view gamePath);
// False (and `out` empty) when the file cannot be read or is larger than `maxBytes`.
bool ReadWholeFile(std::string_view gamePath, std::string& out, std::size_t maxBytes = 64u << 20);
// Writes to a temporary file beside the target, flushes it and renames it over the target.
bool WriteFileAtomic(std::string_view gamePath, std::string_view bytes);
bool MakeDirectory(std::string_view gamePath);    // an existing folder is success
bool RemoveFile(std::string_view gamePath);
bool RenameFile(std::string_view from, std::string_view to);  // replaces the target

struct DirEntry {
    std::string name;  // CP932
    bool isFile = false;
};
// Entries of a folder other than "." and "..", sorted by name; empty when it cannot be read.
std::vector<DirEntry> ListDirectory(std::string_view gamePath);

// Reads a text file line by line. Each line is cut at `maxBytes` bytes (without splitting a
// character) and the rest of an overlong line is skipped; the line keeps its CR LF when it fits.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file) {}
    bool Next(std::string& line, std::size_t maxBytes);

private:
    std::FILE* file_;
};

}  // namespace util
