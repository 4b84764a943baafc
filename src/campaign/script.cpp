// The event-script interpreter: reading lines (hidden lines, the ",," rule), the skip depth of the
// conditionals, the window pump per line, "@END", @SEEK and the deferred delete of its own file.
#include "campaign/script.h"

#include <cstdio>
#include <cstring>

#include "app/game.h"
#include "campaign/clear_count.h"
#include "campaign/items.h"
#include "campaign/script_run.h"
#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

// Runs an event script line by line. ReadScriptLine turns the raw bytes into text and fields; the
// loop in RunScriptAt handles conditionals, @END and @SEEK itself and hands other commands to
// RunAction. One ScriptRun holds the state of a run and is shared with the command handlers, which
// stop the loop through `ended` and request removal of the script file through `deleteSelf`. The
// RunScript overloads all enter at depth 0 and differ in the line budget and in what they report.
constexpr std::string_view kHiddenMark = "@ScrictE,";

void CutAtNul(std::string& text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
}

// An unknown or missing operator gives false, so the block is skipped. "!" means not equal.
bool Compare(int a, std::string_view op, int b) {
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "=") return a == b;
    if (op == "!") return a != b;
    return false;
}

}  // namespace

ScriptLine ReadScriptLine(std::string_view raw) {
    ScriptLine out;
    out.text = std::string(raw);
    if (util::FindText(out.text, kHiddenMark) != std::string::npos) {
        // Everything after the first comma is Base64 (up to its first '='); the line end is no part of it.
        std::string encoded = out.text.substr(util::FindText(out.text, ",") + 1);
        util::CutLineEnd(encoded);
        out.text = util::Base64Decode(encoded);
        out.hidden = true;
    }
    // The NUL goes first: in "text\r\n" followed by a NUL, the line end reaches the end of the
    // string only after that cut.
    CutAtNul(out.text);
    util::CutLineEnd(out.text);
    if (out.text.empty() || out.text[0] != '@') return out;
    // Done before the split, while the ",," is still visible. It changes `text` itself, so
    // RunAction receives the changed line too.
    util::SpaceEmptyFields(out.text);
    util::Tokenizer tokens;
    for (const char* f = tokens.Next(out.text.c_str(), ","); f; f = tokens.Next(nullptr, ",")) out.fields.emplace_back(f);
    return out;
}

// The static empty string lets a missing field be returned by reference without dangling.
const std::string& FieldText(const Fields& f, std::size_t i) {
    static const std::string empty;
    return i < f.size() ? f[i] : empty;
}

int FieldInt(const Fields& f, std::size_t i) { return i < f.size() ? util::ParseInt(f[i]) : 0; }

bool HasField(const Fields& f, std::size_t i) { return i < f.size(); }

bool ScriptPathAllowed(std::string_view path) { return util::IsSafeGamePath(path); }

signed char* OwnerFlags(ScriptRun& run) {
    if (run.owner < 0 || run.owner >= ScriptFlagModels) return nullptr;
    return run.g.campaign.ScriptFlags[run.owner];
}

// Keep this list in step with TestCondition. A conditional missing here would not be counted
// inside a skipped block, and its @EndIf would then end the skipping too early.
bool IsConditional(std::string_view c) {
    return c == "@IF_sFlag" || c == "@IF_rTmp" || c == "@IF_Money" || c == "@IF_SeaLevel" || c == "@IF_SeaCler" ||
           c == "@IF_ItemNum" || c == "@IF_isFile" || c == "@IF_Bless" || c == "@IFQust";
}

bool IsEndIf(std::string_view c) { return c == "@EndIf" || c == "@EndIF"; }

// Needs at least one field. The field order differs by command: "@IF_Money,>,500" has the operator
// first, while "@IF_SeaLevel,3,>" has the value first and holds at sea level 4.
bool TestCondition(ScriptRun& run, const Fields& f) {
    Game& g = run.g;
    const std::string& c = f[0];
    if (c == "@IF_sFlag") {
        const int n = FieldInt(f, 1);
        signed char* flags = OwnerFlags(run);
        if (!flags || n < 0 || n >= ScriptFlagCount) return false;
        return Compare(flags[n], FieldText(f, 2), FieldInt(f, 3));
    }
    if (c == "@IF_rTmp") return Compare(run.rTmp, FieldText(f, 1), FieldInt(f, 2));
    if (c == "@IF_Money") return Compare(g.run.Funds, FieldText(f, 1), FieldInt(f, 2));
    if (c == "@IF_SeaLevel") return Compare(g.run.SeaLevel, FieldText(f, 2), FieldInt(f, 1));
    if (c == "@IF_SeaCler") {
        const std::string& sea = FieldText(f, 3);
        if (!ScriptPathAllowed(sea)) return false;
        return Compare(GetClearCount(sea), FieldText(f, 2), FieldInt(f, 1));
    }
    if (c == "@IF_ItemNum") {
        const int item = FindItem(g.items, FieldText(f, 3));
        // An unknown item fails the test whatever the operator, even "!" or "<".
        if (item < 0) return false;
        return Compare(WarehouseCount(g.items, item), FieldText(f, 2), FieldInt(f, 1));
    }
    if (c == "@IF_isFile") {
        const std::string& path = FieldText(f, 1);
        return ScriptPathAllowed(path) && util::FileExists(path);
    }
    if (c == "@IF_Bless") return g.campaign.UseBless == FieldInt(f, 1);
    if (c == "@IFQust") {
        QuestRecord q;
        util::CopyText(q.title, FieldText(f, 1));
        const bool exists = UpdateQuests(g, q, QuestFind) >= 0;
        return FieldInt(f, 2) == 0 ? exists : !exists;
    }
    return false;
}

namespace {

// @SEEK,n: byte n from the start, then n lines read and dropped.
void Seek(ScriptRun& run, int n) {
    // "@SEEK,0" restarts the script and drops nothing; such a loop ends at the latest when the
    // line budget runs out.
    if (n < 0 || std::fseek(run.file, n, SEEK_SET) != 0) return;
    util::LineReader reader(run.file);
    std::string dropped;
    for (int i = 0; i < n && reader.Next(dropped, ScriptLineBytes + 1); ++i) {
    }
}

}  // namespace

int RunScriptAt(Game& g, std::string_view path, int owner, int depth, long lineBudget, int* rTmpOut) {
    if (depth > ScriptNestingLimit || !ScriptPathAllowed(path)) return -1;
    ScriptRun run(g);
    run.path = std::string(path);
    run.owner = owner >= 0 && owner < ScriptFlagModels ? owner : -1;
    run.depth = depth;
    run.budget = lineBudget;
    run.file = util::OpenFile(path, "rb");
    if (!run.file) return -1;

    util::LineReader reader(run.file);
    std::string raw;
    while (!run.ended && reader.Next(raw, ScriptLineBytes + 1)) {
        if (g.kit.ProcessMessages() != 0) break;
        // Comments and skipped lines count as well. With a budget of 3 the fourth line read ends
        // the run.
        if (--run.budget < 0) {
            std::fprintf(stderr, "script: %s read too many lines; the run is cut short\n", run.path.c_str());
            break;
        }
        const ScriptLine line = ReadScriptLine(raw);
        if (line.fields.empty()) continue;
        const std::string& command = line.fields[0];
        // Inside a skipped block conditionals are counted but not tested. A false outer block
        // gives 1, an inner one 2, and their two @EndIf lines bring it back to 1 and 0. @END and
        // @SEEK have no effect here.
        if (run.skip > 0) {
            if (IsConditional(command)) ++run.skip;
            else if (IsEndIf(command)) --run.skip;
            continue;
        }
        if (IsConditional(command)) {
            ++run.skip;
            if (TestCondition(run, line.fields)) --run.skip;
            continue;
        }
        // Closes a block whose condition held; `skip` is already 0, so there is nothing to count.
        if (IsEndIf(command)) continue;
        if (command == "@END") break;
        if (command == "@SEEK") {
            Seek(run, FieldInt(line.fields, 1));
            continue;
        }
        RunAction(run, line.fields, line.text);
    }
    // The file must be closed first, since Windows normally refuses to delete an open one.
    std::fclose(run.file);
    if (run.deleteSelf) util::RemoveFile(run.path);
    if (rTmpOut) *rTmpOut = run.rTmp;
    return run.result;
}

int RunScript(Game& g, std::string_view path, int owner) { return RunScriptAt(g, path, owner, 0, ScriptLineBudget); }

int RunScript(Game& g, std::string_view path, int owner, long lineBudget) {
    return RunScriptAt(g, path, owner, 0, lineBudget);
}

int RunScript(Game& g, std::string_view path, int owner, ScriptOutcome& outcome) {
    // RunScriptAt writes rTmp only after the file has opened, so it is reset here for the early
    // failures.
    outcome.rTmp = 0;
    outcome.result = RunScriptAt(g, path, owner, 0, ScriptLineBudget, &outcome.rTmp);
    return outcome.result;
}

ScriptHooks& ScriptAutomation() {
    static ScriptHooks hooks;
    return hooks;
}

}  // namespace zv
