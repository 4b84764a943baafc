// zvtool scene: reads a scene file line by line as the player does (unscrambled, ",," spaced) and
// prints its command lines with their names and fields, texts in UTF-8.
#include "scene_command.h"

#include <nlohmann/json.hpp>

#include "campaign/scene_file.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {

int RunScene(const std::vector<std::string>& args, const Options&, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0].empty() || args[0].rfind("--", 0) == 0) return kUsage;
    const std::string path = util::Utf8ToCp932(args[0]);  // the command line is UTF-8; game paths CP932
    const char* why = nullptr;
    zv::SceneReader reader;
    if (!util::IsSafeGamePath(path))
        why = "not a path inside the game folder";
    else if (!util::FileExists(path) || !reader.Open(path))
        why = "no such file";
    if (why) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << ": " << why << '\n';
        return kFailed;
    }
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    std::string line;
    while (reader.Next(line)) {
        if (line.empty() || line[0] != '@') continue;
        const std::vector<std::string> fields = zv::SceneFields(line);
        nlohmann::ordered_json rest = nlohmann::ordered_json::array();
        for (std::size_t i = 1; i < fields.size(); ++i) rest.push_back(util::Cp932ToUtf8(fields[i]));
        lines.push_back({{"line", reader.Number()},
                         {"command", fields.empty() ? std::string() : util::Cp932ToUtf8(fields[0])},
                         {"fields", rest}});
    }
    const nlohmann::ordered_json doc = {{"scrambled", reader.Scrambled()}, {"lines", lines}};
    out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kOk;
}

}  // namespace zvtool
