// Clear counts: how often a mission was won, kept in the mission file itself on its "@ClerFlag"
// line (-1: not counted), read and rewritten in plain and scrambled sea files.
#pragma once

#include <cstddef>
#include <string_view>

namespace zv {

constexpr std::size_t SeaFileMaxBytes = 8u << 20;  // a larger mission file is not rewritten

// Sets the mission file's clear count to `count`: the "@ClerFlag" line the summary read takes
// becomes "@ClerFlag,count", or the line is appended when the file has none. With keepUncounted 1
// a count of -1 stays. The file is replaced atomically; every other byte stays as it was.
// 1 on success; 0 when the path is unsafe, the file cannot be read or the new file cannot be written
// (the old one is then left untouched).
int SetClearCount(std::string_view missionPath, int count, int keepUncounted);

// The number on the mission file's last "@ClerFlag" line (0 when it has none); -1 when the file
// has no such line or cannot be read.
int GetClearCount(std::string_view missionPath);

// The clear count as the mission list reads it: as GetClearCount, but 0 (counted) for a file
// without any "@ClerFlag" line.
int SummaryClearCount(std::string_view missionPath);

// A new game: every sea file below `seaFolder` gets count 0, keeping -1 ("Data\Sea" for the game).
// The number of files rewritten.
int ResetClearCounts(std::string_view seaFolder);

}  // namespace zv
