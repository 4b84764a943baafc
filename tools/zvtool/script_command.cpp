// zvtool script: reads an event script line by line as the game does (hidden "@ScrictE," lines
// decoded, the ",," rule, comments left out) and prints each command line with its fields in UTF-8.
#include "script_command.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "campaign/script.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {

int RunScript(const std::vector<std::string>& args, const Options&, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0].empty() || args[0].rfind("--", 0) == 0) return kUsage;
    const std::string path = util::Utf8ToCp932(args[0]);  // the command line is UTF-8; game paths are CP932
    const char* why = nullptr;
    if (!util::IsSafeGamePath(path))
        why = "not a path inside the game folder";
    else if (!util::FileExists(path))
        why = "no such file";
    std::FILE* file = why ? nullptr : util::OpenFile(path, "rb");
    if (!why && !file) why = "cannot be opened";
    if (why) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << ": " << why << '\n';
        return kFailed;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    util::LineReader reader(file);
    std::string raw;
    for (int number = 1; reader.Next(raw, zv::ScriptLineBytes + 1); ++number) {
        const zv::ScriptLine line = zv::ReadScriptLine(raw);
        if (line.fields.empty()) continue;
        nlohmann::ordered_json fields = nlohmann::ordered_json::array();
        for (std::size_t i = 1; i < line.fields.size(); ++i) fields.push_back(util::Cp932ToUtf8(line.fields[i]));
        list.push_back({{"line", number},
                        {"command", util::Cp932ToUtf8(line.fields[0])},
                        {"fields", fields},
                        {"hidden", line.hidden}});
    }
    std::fclose(file);
    out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kOk;
}

}  // namespace zvtool
