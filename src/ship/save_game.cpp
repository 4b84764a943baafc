// The save game: its bytes written field by field, read back with every length checked, and the
// write ordered so that the settings' digest always matches a save on disk.
#include "ship/save_game.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/game.h"
#include "app/settings.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"
#include "util/text.h"
#include "app/dialog.h"
#include "app/spine.h"

namespace zv {
namespace {

// Turns the game's state into one SaveState value, that value into bytes, and back again. Writing
// runs CaptureSave, FormatSave and then the file steps of WriteSave. Reading runs ReadSave, which
// settles by digest which file to take, parses it over a fresh CaptureSave and calls ApplySave
// once the whole file has been accepted. FormatSave and ParseSave must stay mirror images: the
// same sections, order and blank lines, with the offsets in ReadRecord equal to the widths
// FormatSave writes. A change to one side needs the same change to the other.
constexpr std::size_t kMaxLine = 1024;
constexpr int kMaxListed = 100000;  // a count line beyond this is garbled, whatever the table

// ---- writing ----

void PutInt(std::string& out, std::int32_t v) {
    // The lowest byte goes first whatever the machine: 258 becomes 02 01 00 00, and -1 becomes FF
    // FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A text field of fixed width: its bytes up to the NUL, then zeros.
template <std::size_t N>
void PutText(std::string& out, const char (&text)[N]) {
    // Stopping at N - 1 leaves at least one zero even when the array is full, and GetText refuses
    // a field without one. The field is N bytes wide in either case.
    const std::size_t len = strnlen(text, N - 1);
    out.append(text, len);
    out.append(N - len, '\0');
}

// Measures first, then formats in place. The string grows by one byte more than the text because
// snprintf also writes a NUL, which the second resize cuts off: "bNum:3" takes 7 bytes and keeps
// 6.
void PutLine(std::string& out, const char* fmt, auto... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n > 0) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, fmt, args...);
        out.resize(at + static_cast<std::size_t>(n));
    }
    out += "\r\n";
}

// ---- reading ----

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Raw(std::size_t n, std::string_view& out) {
        // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. The view handed out points into the caller's bytes and must not outlive them.
        if (bytes_.size() - pos_ < n) return false;
        out = bytes_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    // One line without its end (LF, or CR LF). 0 read, SaveTruncated at the end, SaveGarbled overlong.
    int Line(std::string_view& out) {
        if (pos_ >= bytes_.size()) return SaveTruncated;
        const std::size_t lf = bytes_.find('\n', pos_);
        // A last line without LF counts as truncated, so even the final item row needs its line
        // end.
        if (lf == std::string_view::npos) return SaveTruncated;
        std::size_t end = lf;
        if (end > pos_ && bytes_[end - 1] == '\r') --end;
        if (end - pos_ > kMaxLine) return SaveGarbled;
        out = bytes_.substr(pos_, end - pos_);
        pos_ = lf + 1;
        return 0;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Reverses PutInt. The step through unsigned char keeps bytes from 0x80 up from being
// sign-extended over the higher ones. The caller must have made sure that four bytes exist at
// `at`.
std::int32_t GetInt(std::string_view b, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// A fixed-width text field must hold its NUL.
template <std::size_t N>
bool GetText(std::string_view b, std::size_t at, char (&out)[N]) {
    const std::string_view field = b.substr(at, N);
    const std::size_t nul = field.find('\0');
    if (nul == std::string_view::npos) return false;
    std::memset(out, 0, N);
    std::memcpy(out, field.data(), nul);
    return true;
}

// A whole decimal integer: optional '-', digits, nothing else, within int32.
bool StrictInt(std::string_view text, int& out) {
    // 11 characters is the length of "-2147483648"; the limit also keeps the long long sum below
    // from overflowing. `out` is written only on success.
    if (text.empty() || text.size() > 11) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// "KEY" followed by a whole integer.
bool KeyInt(std::string_view line, std::string_view key, int& out) {
    // The prefix test comes first because substr throws when its start lies beyond the end of the
    // line.
    return line.substr(0, key.size()) == key && StrictInt(line.substr(key.size()), out);
}

// The line's fields split at ',' (CP932-aware), at most `most` of them (the last takes the rest).
std::vector<std::string_view> Fields(std::string_view line, std::size_t most) {
    // With `most` 3, "a,b,c,d" gives "a", "b" and "c,d", so an item name may itself hold commas.
    // An empty line still gives one empty field, so f[0] exists for callers.
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < most) {
        const std::size_t comma = util::FindAnyOf(line, ",");
        if (comma == std::string_view::npos) break;
        fields.push_back(line.substr(0, comma));
        line.remove_prefix(comma + 1);
    }
    fields.push_back(line);
    return fields;
}

// The offsets follow the order in which FormatSave appends: five numbers at 0 to 16, four report
// counts from 20, workText from 36. A short record is refused before anything in s changes; a text
// field without its NUL is refused after some values are already in.
int ReadRecord(Reader& r, SaveState& s) {
    std::string_view rec;
    if (!r.Raw(SaveRecordBytes + SaveEndRecordBytes, rec)) return SaveTruncated;
    CampaignState& c = s.campaign;
    s.Funds = GetInt(rec, 0);
    c.reward = GetInt(rec, 4);
    c.sortieCost = GetInt(rec, 8);
    s.SeaLevel = GetInt(rec, 12);
    c.PendingLevel = GetInt(rec, 16);
    for (int i = 0; i < 4; ++i) s.report[i] = GetInt(rec, 20 + 4 * static_cast<std::size_t>(i));
    // Taken over whole and then terminated by force, unlike the text fields below, where a missing
    // NUL rejects the save.
    std::memcpy(c.workText, rec.data() + 36, sizeof c.workText);
    c.workText[sizeof c.workText - 1] = '\0';
    if (!GetText(rec, 1064, c.ShipPath) || !GetText(rec, 1328, c.campNameA) || !GetText(rec, 1360, c.campNameB) ||
        !GetText(rec, 1392, c.clearDeletePath) || !GetText(rec, 1656, c.seaText))
        return SaveGarbled;
    c.seaValue = GetInt(rec, 1652);
    c.ClearCount = GetInt(rec, 1676);
    s.ResultLocked = GetInt(rec, 1680);
    s.Result = GetInt(rec, 1684);
    s.ResultBannerTimer = GetInt(rec, 1688);
    c.endValue = GetInt(rec, 1692);  // the banner handle at 1696 belongs to the run that wrote it
    return SaveOk;
}

// Reads one line that must be empty.
int EmptyLine(Reader& r) {
    std::string_view line;
    if (const int e = r.Line(line)) return e;
    return line.empty() ? SaveOk : SaveGarbled;
}

int KeyLine(Reader& r, std::string_view key, int& value) {
    std::string_view line;
    if (const int e = r.Line(line)) return e;
    return KeyInt(line, key, value) ? SaveOk : SaveGarbled;
}

// s.blocks must already hold the table's rows, since this only updates rows found by name. A name
// not among them is read and dropped without an error, so a save can be loaded after blocks were
// removed from the table.
int ReadBlocks(Reader& r, std::string_view firstLine, SaveState& s) {
    int count = 0;
    if (!KeyInt(firstLine, "bNum:", count) || count > kMaxListed) return SaveGarbled;
    for (int i = 0; i < count; ++i) {
        std::string_view line;
        if (const int e = r.Line(line)) return e;
        const std::vector<std::string_view> f = Fields(line, 3);
        int unlocked = 0;
        if (f.size() < 2 || !StrictInt(f[1], unlocked)) return SaveGarbled;
        for (SaveBlockMark& b : s.blocks) {
            if (f[0] != b.Name) continue;
            b.Unlocked = unlocked;
            // The third field counts as a grant only when its Base64 text decodes to the row's own
            // name. Otherwise GrantState and UnlockLevel keep what the caller put into s.
            if (b.Encoded && f.size() == 3 && !f[2].empty() && util::Base64Decode(f[2]) == b.Name) {
                b.GrantState = 2;
                b.UnlockLevel = 0;
            }
            break;  // the first row of that name, as a lookup by name finds it
        }
    }
    return EmptyLine(r);
}

// When the file lists more rows than there are stacks, keepUnread refuses it, while without
// keepUnread the surplus rows are checked and dropped. Stacks past the count lose their name but
// keep their index and count.
int ReadItems(Reader& r, ItemStack* stacks, int size, int count, bool keepUnread) {
    for (int k = 0; k < size; ++k) stacks[k].name[0] = '\0';
    if (keepUnread && count > size) return SaveGarbled;
    if (count < 0 || count > kMaxListed) return SaveGarbled;
    for (int k = 0; k < count; ++k) {
        std::string_view line;
        if (const int e = r.Line(line)) return e;
        const std::vector<std::string_view> f = Fields(line, 3);
        int id = 0, n = 0;
        if (f.size() != 3 || !StrictInt(f[0], id) || !StrictInt(f[1], n)) return SaveGarbled;
        if (k >= size) continue;
        ItemStack& st = stacks[k];
        st = ItemStack{};
        util::CopyText(st.name, f[2]);
        // A stack without a positive count has no item: "5,0,x" gives index -1 and count 0,
        // "5,-3,x" gives -1 for both.
        st.itemIndex = (n <= 0 || id < 0) ? -1 : id;
        st.count = n < 0 ? -1 : n;
    }
    return SaveOk;
}

// An empty line reads as 0. The copy supplies the NUL strtof needs; the whole text must be
// consumed, and infinities, NaN and overflowing values are refused.
bool ReadReal(std::string_view text, float& out) {
    if (text.empty()) {
        out = 0.0f;
        return true;
    }
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Must cover the same span as the digest in WriteSave, the first 4096 bytes or the whole of a
// shorter file, or the two would not agree. An unreadable or empty file gives an empty text.
std::string FileDigestText(std::string_view path) {
    std::string bytes;
    if (!util::ReadWholeFile(path, bytes, SaveMaxBytes)) return "";
    if (bytes.empty()) return "";
    return util::Md5Hex(bytes.data(), bytes.size() < 4096 ? bytes.size() : 4096);
}

}  // namespace

// Also the starting point for reading: ReadSave parses over this value, so whatever a file does
// not carry goes back to the game as it was.
SaveState CaptureSave(const Game& g) {
    SaveState s;
    s.Funds = g.run.Funds;
    s.SeaLevel = g.run.SeaLevel;
    const ReportCounts& rep = g.battle.Report;
    s.report[0] = rep.sortiedA;
    s.report[1] = rep.lostA;
    s.report[2] = rep.metB;
    s.report[3] = rep.sunkB;
    s.ResultLocked = g.battle.ResultLocked;
    s.Result = g.battle.Result;
    s.ResultBannerTimer = g.battle.ResultBannerTimer;
    s.campaign = g.campaign;
    const BlockTable& t = g.tables.blocks;
    for (int i = 0; i < t.BlockDefCount; ++i) {
        const BlockDef* d = t.Find(i);
        SaveBlockMark b;
        util::CopyText(b.Name, d->Name);
        b.Encoded = d->Encoded;
        b.Unlocked = d->Unlocked;
        b.GrantState = d->GrantState;
        b.UnlockLevel = d->UnlockLevel;
        s.blocks.push_back(b);
    }
    for (int k = 0; k < WarehouseSize; ++k) s.bank[k] = g.items.warehouse[k];
    for (int k = 0; k < CarriedSize; ++k) s.carried[k] = g.items.carried[k];
    return s;
}

void ApplySave(const SaveState& s, Game& g) {
    g.run.Funds = s.Funds;
    g.run.SeaLevel = s.SeaLevel;
    ReportCounts& rep = g.battle.Report;
    rep.sortiedA = s.report[0];
    rep.lostA = s.report[1];
    rep.metB = s.report[2];
    rep.sunkB = s.report[3];
    g.battle.ResultLocked = s.ResultLocked;
    g.battle.Result = s.Result;
    g.battle.ResultBannerTimer = s.ResultBannerTimer;
    g.battle.ResultImage = -1;
    g.campaign = s.campaign;
    BlockTable& t = g.tables.blocks;
    // Rows are matched by position, not by name, so s.blocks must come from CaptureSave on the
    // same table. The second bound covers a shorter list.
    for (int i = 0; i < t.BlockDefCount && i < static_cast<int>(s.blocks.size()); ++i) {
        BlockDef* d = t.Find(i);
        d->Unlocked = s.blocks[static_cast<std::size_t>(i)].Unlocked;
        d->GrantState = s.blocks[static_cast<std::size_t>(i)].GrantState;
        d->UnlockLevel = s.blocks[static_cast<std::size_t>(i)].UnlockLevel;
    }
    for (int k = 0; k < WarehouseSize; ++k) g.items.warehouse[k] = s.bank[k];
    for (int k = 0; k < CarriedSize; ++k) g.items.carried[k] = s.carried[k];
}

std::string FormatSave(const SaveState& s, bool modSave, int version) {
    const CampaignState& c = s.campaign;
    std::string out;
    PutLine(out, "zvSave,cVer:%d", version);
    if (!modSave) {
        PutInt(out, s.Funds);
        PutInt(out, c.reward);
        PutInt(out, c.sortieCost);
        PutInt(out, s.SeaLevel);
        PutInt(out, c.PendingLevel >= LevelCap ? LevelCap : c.PendingLevel);
        for (int v : s.report) PutInt(out, v);
        PutText(out, c.workText);
        PutText(out, c.ShipPath);
        // These four bytes bring campNameA to offset 1328, where ReadRecord looks for it;
        // ReadRecord itself skips them.
        out.append(4, '\0');
        PutText(out, c.campNameA);
        PutText(out, c.campNameB);
        PutText(out, c.clearDeletePath);
        PutInt(out, c.seaValue);
        PutText(out, c.seaText);
        PutInt(out, c.ClearCount);
        PutInt(out, s.ResultLocked);
        PutInt(out, s.Result);
        PutInt(out, s.ResultBannerTimer);
        PutInt(out, c.endValue);
        PutInt(out, -1);  // the banner image: a handle means nothing to another run
    }
    // Ends the binary record, or in a mod save gives a blank line after the header; ParseSave
    // expects an empty line here in both cases.
    out += "\r\n";
    out += std::string_view(c.ShipPath, strnlen(c.ShipPath, sizeof c.ShipPath - 1));
    out += "\r\n";
    PutLine(out, "bNum:%d", static_cast<int>(s.blocks.size()));
    for (const SaveBlockMark& b : s.blocks) {
        // Such a row has a third field even when nothing is granted, as in "name,0,". The Base64
        // string is a temporary that lives until PutLine has returned, so its c_str stays valid.
        if (b.Encoded && b.UnlockLevel < 1)
            PutLine(out, "%s,%d,%s", b.Name, b.Unlocked, b.GrantState == 2 ? util::Base64Encode(b.Name).c_str() : "");
        else
            PutLine(out, "%s,%d", b.Name, b.Unlocked);
    }
    out += "\r\n";
    PutLine(out, "cIndex:%d", c.CurrentSlot);
    for (int v : c.SlotCredit) PutLine(out, "%d", v);
    out += "\r\n";
    PutLine(out, "AddModelNum:%d", SavedFlagModels);
    for (int m = 0; m < SavedFlagModels; ++m) {
        std::string line;
        // Every flag is followed by a comma, the last one too, so ParseSave finds one empty field
        // after the flags.
        for (int f = 0; f < SavedFlagCount; ++f) line += std::to_string(static_cast<int>(c.ScriptFlags[m][f])) + ",";
        out += line;
        out += "\r\n";
    }
    out += "\r\n";
    PutLine(out, "UseBless:%d", c.UseBless);
    for (float v : c.Bless) PutLine(out, "%f", static_cast<double>(v));
    out += "\r\n";
    PutLine(out, "ItemBank:%d", WarehouseSize);
    for (const ItemStack& st : s.bank) PutLine(out, "%d,%d,%s", st.itemIndex, st.count, st.name);
    out += "\r\n";
    PutLine(out, "Items:%d", CarriedSize);
    for (const ItemStack& st : s.carried) PutLine(out, "%d,%d,%s", st.itemIndex, st.count, st.name);
    return out;
}

// Expects s to be filled by CaptureSave, because the block rows are looked up in it. Sections are
// read strictly in the order FormatSave writes them, and the first error ends the reading.
int ParseSave(std::string_view bytes, bool modSave, SaveState& s) {
    if (bytes.size() > SaveMaxBytes) return SaveUnreadable;
    Reader r(bytes);
    CampaignState& c = s.campaign;
    if (c.PendingLevel >= 9998) c.PendingLevel = 9998;
    c.CurrentSlot = -1;
    c.NoSlotCredit = 0;
    std::string_view line;
    if (r.Line(line) != 0 || !KeyInt(line, "zvSave,cVer:", s.cVer)) return SaveBadHeader;
    if (!modSave)
        if (const int e = ReadRecord(r, s)) return e;
    if (const int e = EmptyLine(r)) return e;
    if (const int e = r.Line(line)) return e;
    // From version 199 on this line is the ship path, which replaces the one from the record, and
    // the block count follows. In older saves the line just read is already the block count.
    if (s.cVer >= 199) {
        if (line.size() >= sizeof c.ShipPath) return SaveGarbled;
        util::CopyText(c.ShipPath, line);
        if (const int e = r.Line(line)) return e;
    }
    if (const int e = ReadBlocks(r, line, s)) return e;

    int slot = -1;
    if (const int e = KeyLine(r, "cIndex:", slot)) return e;
    // A slot out of range is not an error; it becomes -1, and ReadSave then tries to work the slot
    // out from the ship path.
    c.CurrentSlot = (slot >= 0 && slot < SaveSlotCount) ? slot : -1;
    for (int& credit : c.SlotCredit) {
        if (const int e = r.Line(line)) return e;
        if (!StrictInt(line, credit)) return SaveGarbled;
    }
    if (const int e = EmptyLine(r)) return e;

    int models = 0;
    if (const int e = KeyLine(r, "AddModelNum:", models)) return e;
    if (models < 0 || models > kMaxListed) return SaveGarbled;
    for (int m = 0; m < models; ++m) {
        if (const int e = r.Line(line)) return e;
        const std::vector<std::string_view> f = Fields(line, SavedFlagCount + 1);
        signed char flags[SavedFlagCount] = {};
        for (std::size_t k = 0; k < f.size(); ++k) {
            int v = 0;
            // The field at SavedFlagCount is what follows the last comma and must be empty. Among
            // the flags themselves an empty field reads as 0, and flags a short line lacks stay 0.
            if (k == SavedFlagCount ? !f[k].empty() : (!f[k].empty() && !StrictInt(f[k], v))) return SaveGarbled;
            if (k < SavedFlagCount) flags[k] = static_cast<signed char>(v);
        }
        // Rows beyond SavedFlagModels are checked but dropped; models the file does not list keep
        // the flags already in s.
        if (m < SavedFlagModels) std::memcpy(c.ScriptFlags[m], flags, sizeof flags);  // flag 10 stays
    }
    if (const int e = EmptyLine(r)) return e;

    if (const int e = KeyLine(r, "UseBless:", c.UseBless)) return e;
    for (float& v : c.Bless) {
        if (const int e = r.Line(line)) return e;
        if (!ReadReal(line, v)) return SaveGarbled;
    }
    if (const int e = EmptyLine(r)) return e;

    int count = 0;
    if (const int e = KeyLine(r, "ItemBank:", count)) return e;
    if (const int e = ReadItems(r, s.bank, WarehouseSize, count, true)) return e;
    if (const int e = EmptyLine(r)) return e;
    if (const int e = KeyLine(r, "Items:", count)) return e;
    if (const int e = ReadItems(r, s.carried, CarriedSize, count, false)) return e;
    return r.AtEnd() ? SaveOk : SaveTrailing;
}

// Appending to the path keeps the temporary file in the save's own directory, so the rename never
// has to cross volumes.
std::string SaveTempPath(std::string_view path) { return std::string(path) + ".new"; }
std::string SaveDamagedPath(std::string_view path) { return std::string(path) + ".damaged"; }

SaveWriteSteps DefaultSaveWriteSteps() {
    SaveWriteSteps steps;
    steps.writeFile = [](std::string_view path, std::string_view bytes) { return util::WriteFileAtomic(path, bytes); };
    steps.writeSettings = [](Game& g) {
        // Only FileFailed stops the save; with any other result WriteSave goes on to the rename.
        return WriteSettings(g.settings, g.credentials) != WriteResult::FileFailed;
    };
    steps.rename = [](std::string_view from, std::string_view to) { return util::RenameFile(from, to); };
    return steps;
}

int WriteSave(Game& g, std::string_view path, bool modSave, const SaveWriteSteps& steps) {
    if (g.run.EditorMode) return SaveOk;
    const std::string bytes = FormatSave(CaptureSave(g), modSave, VersionNumber);
    if (modSave) return steps.writeFile(path, bytes) ? SaveOk : SaveWriteFailed;
    // The digest tells ReadSave which file is current. Stopped before the settings are written,
    // the old save still matches; stopped after, the temporary file does. Swapping the steps would
    // leave a moment when neither matches.
    const std::string temp = SaveTempPath(path);
    if (!steps.writeFile(temp, bytes)) return SaveWriteFailed;
    util::CopyText(g.settings.SaveDigest, util::Md5Hex(bytes.data(), bytes.size() < 4096 ? bytes.size() : 4096));
    g.settings.SaveDigestPresent = 1;
    if (!steps.writeSettings(g)) return SaveWriteFailed;  // the settings on disk still match the old save
    if (!steps.rename(temp, path)) return SaveWriteFailed;  // the new save is found under the temporary name
    return SaveOk;
}

SaveReadResult ReadSave(Game& g, std::string_view path, bool modSave, bool inspect) {
    SaveReadResult result;
    std::string readPath(path);
    if (!modSave && g.settings.SaveDigestPresent) {
        const std::string want(g.settings.SaveDigest);
        const std::string temp = SaveTempPath(path);
        const bool haveMain = util::FileExists(path);
        // The main file is tried first, so a temporary file beside a matching save is a leftover
        // and can go.
        if (haveMain && FileDigestText(path) == want) {
            result.digest = 1;
            if (!inspect && util::FileExists(temp)) util::RemoveFile(temp);  // a write that stopped early
        } else if (util::FileExists(temp) && FileDigestText(temp) == want) {
            // The write stopped after the settings took the new digest: finish it.
            result.digest = 1;
            // With inspect the rename is not attempted; then, or when it fails, the save is read
            // from the temporary file instead.
            if (inspect || !util::RenameFile(temp, path)) readPath = temp;
        } else if (haveMain) {
            result.digest = -1;
            if (!inspect) util::RenameFile(path, SaveDamagedPath(path));
            result.code = SaveDamaged;
            return result;
        } else {
            result.code = SaveMissing;
            return result;
        }
    }
    if (!util::FileExists(readPath)) {
        result.code = SaveMissing;
        return result;
    }
    std::string bytes;
    if (!util::ReadWholeFile(readPath, bytes, SaveMaxBytes)) {
        result.code = SaveUnreadable;
        return result;
    }
    // Parsing into a copy keeps the game untouched if the file turns out garbled halfway. The copy
    // also supplies the block rows that ReadBlocks searches.
    SaveState s = CaptureSave(g);
    result.code = ParseSave(bytes, modSave, s);
    result.cVer = s.cVer;
    if (result.code != SaveOk) return result;
    ApplySave(s, g);  // a mod save has no record: those values were left as the game held them
    if (modSave) return result;

    CampaignState& c = g.campaign;
    // Inspecting skips the ship but not ApplySave above, so the game's values change in that mode
    // too. The path comes out of the save, hence the checks before it is opened.
    if (!inspect && c.ShipPath[0] && util::IsSafeGamePath(c.ShipPath) && util::FileExists(c.ShipPath)) {
        const int code = ReadShipFile(g, nullptr, 0, c.ShipPath, 1, 0, 0, 0);
        if (code != ShipBadHeader && code != ShipBadHeaderAgain) g.run.GameState = HarborEntry;
    }
    // Falls back on the file name when no valid slot was stored: "Data\ShipData3.dat" is cut after
    // each separator down to "ShipData3.dat", which gives slot 3. A name that matches no slot
    // exactly leaves -1.
    if (c.CurrentSlot == -1 && c.ShipPath[0]) {
        const std::string_view shipPath(c.ShipPath);
        const std::size_t cut = util::FindAnyOf(shipPath, "\\/");
        std::string_view name = shipPath;
        for (std::size_t at = cut; at != std::string_view::npos; at = util::FindAnyOf(name, "\\/"))
            name.remove_prefix(at + 1);
        for (int k = 0; k < SaveSlotCount; ++k) {
            char slotName[32];
            std::snprintf(slotName, sizeof slotName, "ShipData%d.dat", k);
            if (name == slotName) {
                c.CurrentSlot = k;
                break;
            }
        }
    }
    return result;
}

// Only SaveDamaged brings up a message; every other code goes back to the caller silently. inspect
// keeps its default of false, so files may be moved and the ship is read.
int LoadSave(Game& g, std::string_view path, bool modSave) {
    const SaveReadResult r = ReadSave(g, path, modSave);
    if (r.code == SaveDamaged) {
        ShowMessage(g, "保存データの改竄(破損)を検出しました。|保存データを新規に作成します。");
        RestoreCursor(g);
    }
    return r.code;
}

}  // namespace zv
