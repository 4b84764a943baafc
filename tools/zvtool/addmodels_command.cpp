// zvtool addmodels: the "AddModel" lines of "AddModel.dat" (of the data folder, else
// "Data\AddModel.dat", or a named file) as the game reads them, entry by entry in file order.
#include "addmodels_command.h"

#include <nlohmann/json.hpp>

#include "campaign/added_models.h"
#include "data/table_text.h"
#include "json_text.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {

namespace {

// Reads one added-model file whole, parses it with the game's own parser and prints a JSON array
// with one object per entry. RunAddModels chooses between the data folder's file and a named one,
// and both ways end in the same bytes, shown name and success flag. Triple turns a three-float
// vector into a JSON array.
nlohmann::ordered_json Triple(const float v[3]) { return {Num(v[0]), Num(v[1]), Num(v[2])}; }

}  // namespace

int RunAddModels(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    // No argument is valid and selects the data folder's file. A word starting with "--" is
    // refused, so a mistyped option is not taken for a file name.
    if (args.size() > 1 || (args.size() == 1 && (args[0].empty() || args[0].rfind("--", 0) == 0))) return kUsage;
    std::string bytes;
    std::string shown;
    bool read = false;
    if (args.empty()) {
        const std::string folder = options.dataFolder.empty() ? std::string("Data") : util::Utf8ToCp932(options.dataFolder);
        read = zv::ReadTableFile(folder, "AddModel.dat", bytes) == 0;
        shown = util::Cp932ToUtf8(util::JoinPath(folder, "AddModel.dat"));
    } else {
        const std::string path = util::Utf8ToCp932(args[0]);  // the command line is UTF-8
        // The path check comes first, so a name it refuses is never opened.
        read = util::IsSafeGamePath(path) && util::ReadWholeFile(path, bytes, zv::kTableFileBytes);
        shown = args[0];
    }
    if (!read) {
        err << "zvtool: cannot read the added-model file " << shown << '\n';
        return kFailed;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int index = 0;
    // The index is counted here from 0 and gives an entry's place in the parsed list.
    for (const zv::AddedModel& m : zv::ParseAddModelLines(bytes)) {
        list.push_back({{"index", index++},
                        {"name", Utf8(m.name)},
                        {"modelFile", Utf8(m.modelFile)},
                        {"position", Triple(m.position)},
                        {"plateMode", m.plateMode},
                        {"rotation", Triple(m.rotation)},
                        {"script", Utf8(m.script)},
                        {"scale", Triple(m.scale)},
                        {"activationDistance", Num(m.activationDistance)},
                        {"keepFacing", m.keepFacing},
                        {"plateHeight", Num(m.plateHeight)}});
    }
    // Without the replace handler, text that is not valid UTF-8 would make dump throw. An empty
    // list prints as [].
    out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kOk;
}

}  // namespace zvtool
