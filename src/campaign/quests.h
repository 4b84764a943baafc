// The player's schedule: the quests kept in "Data\qustsav.dat", read and rewritten whole by every
// quest operation (add, delete, find) that the event scripts ask for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct Game;

constexpr const char* QuestFilePath = "Data\\qustsav.dat";
constexpr int QuestNoOwner = -9999;      // ownerModel of a title line that names no owner
constexpr std::size_t QuestLineBytes = 1023;
constexpr std::size_t QuestFileMaxBytes = 4u << 20;

// One scheduled task. Texts are CP932; the title is the quest's key (same length, same bytes).
struct QuestRecord {
    char title[78] = "";
    int ownerModel = -1;   // the added model whose script made it (0..20); anything else: none
    int tag = 0;           // stored and written back as given
    char requester[33] = "";
    char overview[512] = "";  // '|' separates lines
};

// The quests as the last operation read and wrote them, in schedule order (newest first).
struct Quests {
    std::vector<QuestRecord> list;
};

// UpdateQuests modes.
constexpr int QuestAdd = 0;
constexpr int QuestDelete = -1;
constexpr int QuestFind = -2;

// Errors of UpdateQuests, apart from every mode's own results.
constexpr int QuestFileUnreadable = -100;  // the file exists but cannot be read, or is too large
constexpr int QuestFileUnwritable = -101;  // an add or a delete could not be written: nothing changed

// The quests of a quest file's bytes. Lines are cut at QuestLineBytes bytes; unknown lines are
// skipped; a title line starts a quest, an overview line fills the open one, an end line closes it.
std::vector<QuestRecord> ParseQuests(std::string_view bytes);
// The file's bytes for a list (header, empty line, three lines a quest, CR LF line ends).
std::string FormatQuests(const std::vector<QuestRecord>& quests);

// Reads a quest file: 0 (a missing file is an empty list), or QuestFileUnreadable.
int ReadQuestFile(std::string_view gamePath, std::vector<QuestRecord>& out);

// Applies a mode to a list: add 1 (added at the front) or 0 (the title exists); delete -1 (the first
// of that title removed) or 0; find the index of the first of that title or -1; other modes 0.
int ApplyQuestMode(std::vector<QuestRecord>& quests, const QuestRecord& record, int mode);

// Reads "Data\qustsav.dat" into g.quests, applies the mode and writes the whole file back (the
// first operation creates it). The mode's result, or one of the errors above.
int UpdateQuests(Game& g, const QuestRecord& record, int mode);

}  // namespace zv
