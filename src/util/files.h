// File kinds by their first line, file times, the sea-file walk and folder helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace util {

// yyyymmdd (the first 8 characters of `date`) plus `days` (may be negative), as yyyymmdd.
int AddDays(std::string_view date, int days);

constexpr int kFileShip = 0, kFileSea = 1, kFileOther = -1;
// 0 ship file ("zvShip" or "zvShipE" in the first field), 1 sea file ("zvSea"), -1 otherwise.
int FileKind(std::string_view gamePath);

// Number of sea files below a folder, recursively.
int CountSeaFiles(std::string_view folder);
// The game path of the index-th sea file (from 0) in the same walk order; empty when none.
std::string NthSeaFile(std::string_view folder, int index);
// Every sea file below a folder, in the same walk order (names sorted within each folder).
std::vector<std::string> SeaFiles(std::string_view folder);

int CountEntries(std::string_view folder);
struct NthEntryResult {
    bool found = false;
    bool isFile = false;
    std::string name;  // CP932
};
NthEntryResult NthEntry(std::string_view folder, int index);

// Copies a file or folder tree (paths relative to the working folder). True on success.
bool CopyTree(std::string_view source, std::string_view destination);
// Deletes a file or folder tree; always true.
bool DeleteTree(std::string_view gamePath);

// A file's last-write time in the computer's local time (month 1..12).
struct LocalStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// False (and `out` left alone) when the file cannot be looked at.
bool FileWriteTime(std::string_view gamePath, LocalStamp& out);

// The extension (from the last '.') begins with .jpg .jpeg .png .bmp .tga or .dds (case-sensitive).
bool IsImageFile(std::string_view path);

}  // namespace util
