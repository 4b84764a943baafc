// The quest file: reading it line by line with every field bounded, writing it whole and atomically,
// and the add, delete and find operations on the schedule.
#include "campaign/quests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/game.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

// Quest records move between the file's bytes, a vector of records and the copy in g.quests.list.
// UpdateQuests runs the whole path: it reads and parses the file, lets ApplyQuestMode edit the
// vector, formats the result and writes it back. The disk is the authority, since every operation
// starts from the file and not from the list in memory. The list in memory takes the edited
// schedule only once the write has succeeded.
constexpr const char* kSeparators = ",\r\n";

// Lengths are compared first, so a title that merely begins like another does not match: "AB" and
// "ABC" differ at 2 against 3 and no bytes are compared.
bool SameTitle(const QuestRecord& a, const QuestRecord& b) {
    const std::size_t n = std::strlen(a.title);
    return n == std::strlen(b.title) && std::memcmp(a.title, b.title, n) == 0;
}

// The first comma field of a line is exactly `name`.
bool IsCommand(const std::string& line, const char* name) {
    // A line without a comma is taken whole, line end included; that is how "@End" and its CR LF
    // arrive, so the line end is cut before comparing.
    const std::size_t comma = util::FindText(line, ",");
    std::string first = line.substr(0, comma);
    util::CutLineEnd(first);
    return first == name;
}

// Fields are taken by position, so the order of the calls is the order in the file. A missing
// title or requester becomes empty text; a missing owner becomes QuestNoOwner, not the -1 a fresh
// record holds.
void ReadTitleLine(const std::string& line, QuestRecord& q) {
    util::Tokenizer tok;
    tok.Next(line.c_str(), kSeparators);  // "@Title"
    const char* title = tok.Next(nullptr, kSeparators);
    const char* requester = tok.Next(nullptr, kSeparators);
    const char* tag = tok.Next(nullptr, kSeparators);
    const char* owner = tok.Next(nullptr, kSeparators);
    util::CopyText(q.title, title ? title : "");
    util::CopyText(q.requester, requester ? requester : "");
    q.tag = util::ParseInt(tag);
    q.ownerModel = owner ? util::ParseInt(owner) : QuestNoOwner;
}

}  // namespace

std::vector<QuestRecord> ParseQuests(std::string_view bytes) {
    std::vector<QuestRecord> quests;
    bool open = false;  // an overview line fills the quest of the last title line until its end line
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string line(bytes.substr(at, std::min(end - at, QuestLineBytes)));
        line.resize(util::FitBytes(line, QuestLineBytes));
        // Moves past the whole line, not just the part kept, so the tail of an overlong line is
        // dropped instead of being read as a line of its own.
        at = end;
        const std::size_t nul = line.find('\0');  // the line is text: a NUL byte ends it
        if (nul != std::string::npos) line.resize(nul);
        // Has to come before the tokenizer, which passes over empty fields: with an empty
        // requester the tag would otherwise slip into the requester's place.
        util::SpaceEmptyFields(line);
        if (line.empty() || line[0] != '@') continue;
        if (IsCommand(line, "@Title")) {
            quests.emplace_back();
            ReadTitleLine(line, quests.back());
            open = true;
        } else if (IsCommand(line, "@Overview")) {
            // An open quest also guarantees that quests is not empty, which back() below relies
            // on. A second overview line in the same quest replaces the first.
            if (!open) continue;
            const std::size_t comma = util::FindText(line, ",");
            // Only the first comma separates, so "@Overview,a,b" gives the text "a,b".
            std::string text = comma == std::string::npos ? std::string() : line.substr(comma + 1);
            util::CutLineEnd(text);
            util::CopyText(quests.back().overview, text);
        } else if (IsCommand(line, "@End")) {
            open = false;
        }
    }
    return quests;
}

std::string FormatQuests(const std::vector<QuestRecord>& quests) {
    std::string out = "zelQustSave,100\r\n\r\n";
    for (const QuestRecord& q : quests) {
        char numbers[40];
        // Two ints of at most 11 characters, two commas, CR LF and the final NUL need 27 bytes, so
        // 40 are enough.
        std::snprintf(numbers, sizeof numbers, ",%d,%d\r\n", q.tag, q.ownerModel);
        out += "@Title,";
        out += q.title;
        out += ',';
        out += q.requester;
        out += numbers;
        out += "@Overview,";
        out += q.overview;
        out += "\r\n@End\r\n";
    }
    return out;
}

int ReadQuestFile(std::string_view gamePath, std::vector<QuestRecord>& out) {
    // Cleared before any check, so a failed read leaves the caller an empty list and no old
    // entries.
    out.clear();
    if (!util::FileExists(gamePath)) {
        // Nothing there is an empty schedule; something there that is no file is not.
        return util::DirectoryExists(gamePath) ? QuestFileUnreadable : 0;
    }
    std::string bytes;
    if (!util::ReadWholeFile(gamePath, bytes, QuestFileMaxBytes)) {
        std::fprintf(stderr, "quests: %s cannot be read or is larger than %zu bytes\n",
                     util::Cp932ToUtf8(gamePath).c_str(), QuestFileMaxBytes);
        return QuestFileUnreadable;
    }
    out = ParseQuests(bytes);
    return 0;
}

// A result means something only together with its mode: -1 is a successful delete but also a find
// without a match.
int ApplyQuestMode(std::vector<QuestRecord>& quests, const QuestRecord& record, int mode) {
    std::size_t found = quests.size();
    for (std::size_t i = 0; i < quests.size(); ++i)
        if (SameTitle(quests[i], record)) {
            found = i;
            break;
        }
    const bool exists = found < quests.size();
    switch (mode) {
        case QuestAdd:
            if (exists) return 0;
            quests.insert(quests.begin(), record);
            return 1;
        case QuestDelete:
            if (!exists) return 0;
            quests.erase(quests.begin() + static_cast<std::ptrdiff_t>(found));
            return -1;
        case QuestFind:
            return exists ? static_cast<int>(found) : -1;
        default:
            return 0;
    }
}

int UpdateQuests(Game& g, const QuestRecord& record, int mode) {
    std::vector<QuestRecord> quests;
    if (ReadQuestFile(QuestFilePath, quests) != 0) {
        g.quests.list.clear();
        return QuestFileUnreadable;  // what is there stays as it is
    }
    const std::vector<QuestRecord> before = quests;
    const int result = ApplyQuestMode(quests, record, mode);
    // A find or an add of a known title writes the file too, even though the list is unchanged.
    if (!util::WriteFileAtomic(QuestFilePath, FormatQuests(quests))) {
        g.quests.list = before;  // the file still holds the old schedule
        // Only a real change is reported as unwritable. When nothing was added or removed, the old
        // file still holds the right schedule and the mode's own result stands.
        const bool changed = (mode == QuestAdd && result == 1) || (mode == QuestDelete && result == -1);
        return changed ? QuestFileUnwritable : result;
    }
    g.quests.list = std::move(quests);
    return result;
}

}  // namespace zv
