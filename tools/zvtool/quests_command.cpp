// zvtool quests: reads a quest file as the game reads it and prints its quests in schedule order,
// texts in UTF-8.
#include "quests_command.h"

#include <nlohmann/json.hpp>

#include "campaign/quests.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {

int RunQuests(const std::vector<std::string>& args, const Options&, std::ostream& out, std::ostream& err) {
    if (args.size() > 1 || (args.size() == 1 && (args[0].empty() || args[0].rfind("--", 0) == 0))) return kUsage;
    // The command line is UTF-8; game paths are CP932.
    const std::string path = args.empty() ? std::string(zv::QuestFilePath) : util::Utf8ToCp932(args[0]);
    const char* why = nullptr;
    std::vector<zv::QuestRecord> quests;
    if (!util::IsSafeGamePath(path))
        why = "not a path inside the game folder";
    else if (!util::FileExists(path))
        why = "no such file";
    else if (zv::ReadQuestFile(path, quests) != 0)
        why = "not a readable quest file";
    if (why) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << ": " << why << '\n';
        return kFailed;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const zv::QuestRecord& q : quests)
        list.push_back({{"title", util::Cp932ToUtf8(q.title)},
                        {"requester", util::Cp932ToUtf8(q.requester)},
                        {"tag", q.tag},
                        {"ownerModel", q.ownerModel},
                        {"overview", util::Cp932ToUtf8(q.overview)}});
    out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kOk;
}

}  // namespace zvtool
