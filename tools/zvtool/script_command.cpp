// zvtool script: runs an event script headless on the game folder's tables, save game, quests and
// added models, with Yes/No answers and scene choices from the command line, and prints what it
// left as JSON (texts in UTF-8). --lines instead prints the command lines as the interpreter reads
// them (hidden "@ScrictE," lines decoded, the ",," rule, comments left out).
#include "script_command.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/dialog.h"
#include "app/game.h"
#include "app/settings.h"
#include "campaign/added_models.h"
#include "campaign/items.h"
#include "campaign/quests.h"
#include "campaign/script.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "data/table_text.h"
#include "json_text.h"
#include "script_automation.h"
#include "ship/save_game.h"
#include "tool_game.h"
#include "util/cp932.h"
#include "util/text.h"
#include "util/path.h"

namespace zvtool {
namespace {

using Json = nlohmann::ordered_json;

// Turns the command line into a ScriptArgs and checks the path, then takes one of two ways. With
// --lines the file is only read and listed, and no game is started. Otherwise a tool game is
// started, LoadCampaign fills it from the game folder, the script runs with ScriptAutomation
// answering for the player, and Report gathers the state left in the game and the record kept by
// the automation. The save is written last, and only with --write.
struct ScriptArgs {
    std::string path;  // CP932 game path
    int owner = -1;
    std::vector<int> answers, choices;
    bool write = false, lines = false;
};

// "a,b,c" split at ','; an empty text is an empty list. False when `item` refuses a piece.
template <typename Item>
bool SplitList(const std::string& text, std::vector<int>& out, Item item) {
    out.clear();
    if (text.empty()) return true;
    std::size_t start = 0;
    // Each pass hands one piece to `item`, including an empty last one: "1,2," gives "1", "2" and
    // "", and Count refuses the empty piece, so a trailing comma fails the whole list.
    for (;;) {
        const std::size_t comma = text.find(',', start);
        int value = 0;
        if (!item(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value))
            return false;
        out.push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool Count(const std::string& text, int& value) {
    // Only digits pass, so signs and spaces are refused, and the limit of six keeps atoi within
    // int: the largest value is 999999.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::atoi(text.c_str());
    return true;
}

bool YesNo(const std::string& text, int& value) {
    if (text == "yes") value = zv::AnswerYes;
    else if (text == "no") value = zv::AnswerNo;
    else return false;
    return true;
}

bool ParseArgs(const std::vector<std::string>& args, ScriptArgs& a) {
    bool owner = false, answers = false, choices = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        const bool hasValue = i + 1 < args.size();
        // An option given twice, or without its value, fails its branch here. It then fails the
        // path branch too, since it begins with "--", and ends as a usage error.
        if (s == "--owner" && !owner && hasValue) {
            const std::string& v = args[++i];
            int n = 0;
            // -1 means no owner. Other values must stay below zv::ScriptFlagModels, because Report
            // uses the owner as an index into ScriptFlags.
            if (v == "-1") n = -1;
            else if (!Count(v, n) || n >= zv::ScriptFlagModels) return false;
            a.owner = n;
            owner = true;
        } else if (s == "--answers" && !answers && hasValue) {
            if (!SplitList(args[++i], a.answers, YesNo)) return false;
            answers = true;
        } else if (s == "--choices" && !choices && hasValue) {
            if (!SplitList(args[++i], a.choices, Count)) return false;
            choices = true;
        } else if (s == "--write" && !a.write) {
            a.write = true;
        } else if (s == "--lines" && !a.lines) {
            a.lines = true;
        } else if (a.path.empty() && !s.empty() && s.rfind("--", 0) != 0) {
            a.path = util::Utf8ToCp932(s);  // the command line is UTF-8; game paths are CP932
        } else {
            return false;
        }
    }
    // --lines only reads the file: nothing to answer, choose or write.
    return !a.path.empty() && !(a.lines && (owner || answers || choices || a.write));
}

// Says why the script cannot be read, or nullptr.
const char* Unreadable(const std::string& path) {
    if (!util::IsSafeGamePath(path)) return "not a path inside the game folder";
    if (!util::FileExists(path)) return "no such file";
    std::FILE* file = util::OpenFile(path, "rb");
    if (!file) return "cannot be opened";
    std::fclose(file);
    return nullptr;
}

int PrintLines(const std::string& path, std::ostream& out) {
    std::FILE* file = util::OpenFile(path, "rb");
    if (!file) return kFailed;
    Json list = Json::array();
    util::LineReader reader(file);
    std::string raw;
    // The number goes up for lines that are skipped as well, so `line` counts what the reader
    // returned and not the entries printed.
    for (int number = 1; reader.Next(raw, zv::ScriptLineBytes + 1); ++number) {
        const zv::ScriptLine line = zv::ReadScriptLine(raw);
        if (line.fields.empty()) continue;
        Json fields = Json::array();
        // Field 0 is the command and has its own key, so the arguments start at 1.
        for (std::size_t i = 1; i < line.fields.size(); ++i) fields.push_back(util::Cp932ToUtf8(line.fields[i]));
        list.push_back({{"line", number},
                        {"command", util::Cp932ToUtf8(line.fields[0])},
                        {"fields", fields},
                        {"hidden", line.hidden}});
    }
    std::fclose(file);
    // The replace handler writes a substitute character for bytes that are not valid UTF-8, where
    // the default handler would throw.
    out << list.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    return kOk;
}

// The game's start-up for a script run: settings (for the save's digest), the block, cannon and
// item tables, the save game read without moving anything, the quests and the added models' entries
// (no models are loaded). False (and said on `err`) when the save cannot be used.
bool LoadCampaign(zv::Game& g, std::ostream& err) {
    zv::ReadSettings(g.settings, nullptr);
    zv::LoadBlockList(nullptr, g.run.DataFolder, g.tables.blocks);
    zv::LoadCannonList(nullptr, g.run.DataFolder, g.tables.cannons);
    std::string bytes;
    if (zv::ReadTableFile(g.run.DataFolder, "ItemList.txt", bytes) == 0) zv::ParseItemList(bytes, g.items, nullptr);

    const zv::SaveReadResult r = zv::ReadSave(g, zv::SaveGamePath, false, true);
    // A missing save is accepted and the script runs on the state the game already has. Any other
    // code but SaveOk stops the run.
    if (r.code != zv::SaveOk && r.code != zv::SaveMissing) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(zv::SaveGamePath) << " (code " << r.code << ")\n";
        return false;
    }
    // The digest is judged only for a save that was read; a missing one has nothing to compare.
    if (r.code == zv::SaveOk && r.digest < 0) {
        err << "zvtool: " << util::Cp932ToUtf8(zv::SaveGamePath) << " does not match its digest\n";
        return false;
    }
    const std::string modSave = util::JoinPath(g.run.DataFolder, "SaveGame.dat");
    // A data folder other than "Data" may have a save of its own, read after the main one. Its
    // absence is fine, but once it exists it has to read as SaveOk.
    if (std::string_view(g.run.DataFolder) != "Data" && util::FileExists(modSave)) {
        const zv::SaveReadResult m = zv::ReadSave(g, modSave, true, true);
        if (m.code != zv::SaveOk) {
            err << "zvtool: cannot read " << util::Cp932ToUtf8(modSave) << " (code " << m.code << ")\n";
            return false;
        }
    }

    if (zv::ReadQuestFile(zv::QuestFilePath, g.quests.list) != 0) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(zv::QuestFilePath) << '\n';
        return false;
    }
    if (zv::ReadAddModelFile(g, bytes)) {
        const std::vector<zv::AddedModel> lines = zv::ParseAddModelLines(bytes);
        // Lines beyond AddedModelCount are dropped, since `entries` has no place for them. A
        // missing added-model file is no failure either.
        for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(zv::AddedModelCount); ++i)
            g.addedModels.entries[i] = lines[i];
    }
    // ZV_SEED sets the kit's random seed as the last step before the script runs, so that draws
    // from it can be repeated from one run to the next.
    if (const char* seed = std::getenv("ZV_SEED")) g.kit.SeedRandom(static_cast<std::uint32_t>(util::ParseInt(seed)));
    return true;
}

Json Report(const zv::Game& g, const zv::ScriptOutcome& outcome, int owner, const ScriptAutomation& automation) {
    const zv::CampaignState& c = g.campaign;
    Json j = {{"result", outcome.result}, {"rTmp", outcome.rTmp}, {"Funds", g.run.Funds}, {"SeaLevel", g.run.SeaLevel}};
    j["UseBless"] = c.UseBless;
    Json bless = Json::array();
    for (float v : c.Bless) bless.push_back(Num(v));
    j["Bless"] = bless;
    Json flags = Json::array();
    // Owner -1 has no row of flags, so the key stays in the report with an empty array.
    if (owner >= 0)
        for (signed char f : c.ScriptFlags[owner]) flags.push_back(static_cast<int>(f));
    j["ScriptFlags"] = flags;
    Json warehouse = Json::array();
    for (const zv::ItemStack& s : g.items.warehouse)
        warehouse.push_back({{"id", s.itemIndex}, {"count", s.count}, {"name", Utf8(s.name)}});
    j["warehouse"] = warehouse;
    Json dialogs = Json::array(), scenes = Json::array();
    for (const std::string& d : automation.Dialogs()) dialogs.push_back(util::Cp932ToUtf8(d));
    for (const std::string& s : automation.Scenes()) scenes.push_back(util::Cp932ToUtf8(s));
    j["dialogs"] = dialogs;
    j["scenes"] = scenes;
    // The mission is null until Sortie has accepted a sea file; a refused one leaves no trace
    // here.
    j["mission"] = automation.Mission() ? Json(util::Cp932ToUtf8(*automation.Mission())) : Json(nullptr);
    return j;
}

}  // namespace

int RunScript(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    ScriptArgs a;
    if (!ParseArgs(args, a)) return kUsage;
    // The file is opened and closed once up front, so a bad path is reported with its reason
    // before any game is started.
    if (const char* why = Unreadable(a.path)) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(a.path) << ": " << why << '\n';
        return kFailed;
    }
    if (a.lines) return PrintLines(a.path, out);

    ToolGame tool;
    if (!StartToolGame(options, err, tool)) return kFailed;
    zv::Game& g = *tool.g;
    int code = kFailed;
    if (LoadCampaign(g, err)) {
        // The automation lives only in this block: its hooks are in place for RunScript, Report
        // can still read its records, and they are removed before the game is destroyed below.
        ScriptAutomation automation(a.answers, a.choices);
        zv::ScriptOutcome outcome;
        zv::RunScript(g, a.path, a.owner, outcome);
        code = kOk;
        // A negative result means the script was not read, so nothing goes to `out` and the save
        // is left alone even with --write.
        if (outcome.result < 0) {
            err << "zvtool: cannot read " << util::Cp932ToUtf8(a.path) << '\n';
            code = kFailed;
        } else {
            out << Report(g, outcome, a.owner, automation).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
            // The report is already printed when the save is written, so a failed write returns
            // kFailed with the JSON on `out`.
            if (a.write && zv::WriteSave(g, zv::SaveGamePath, false) != zv::SaveOk) {
                err << "zvtool: cannot write " << util::Cp932ToUtf8(zv::SaveGamePath) << '\n';
                code = kFailed;
            }
        }
    }
    // The game goes before the kit is ended. This also runs when LoadCampaign fails, which is why
    // that case does not return early.
    tool.g.reset();
    tool.kit->End();
    return code;
}

}  // namespace zvtool
