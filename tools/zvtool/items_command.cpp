// zvtool items: the item table ("ItemList.txt" of the data folder, else "Data\ItemList.txt", or a
// named file) as the game reads it, in file order (an item's index is its place in the list).
#include "items_command.h"

#include <nlohmann/json.hpp>

#include "campaign/items.h"
#include "data/table_text.h"
#include "json_text.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {

int RunItems(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    if (args.size() > 1 || (args.size() == 1 && (args[0].empty() || args[0].rfind("--", 0) == 0))) return kUsage;
    std::string bytes;
    std::string shown;
    bool read = false;
    if (args.empty()) {
        const std::string folder = options.dataFolder.empty() ? std::string("Data") : util::Utf8ToCp932(options.dataFolder);
        read = zv::ReadTableFile(folder, "ItemList.txt", bytes) == 0;
        shown = util::Cp932ToUtf8(util::JoinPath(folder, "ItemList.txt"));
    } else {
        const std::string path = util::Utf8ToCp932(args[0]);  // the command line is UTF-8
        read = util::IsSafeGamePath(path) && util::ReadWholeFile(path, bytes, zv::kTableFileBytes);
        shown = args[0];
    }
    if (!read) {
        err << "zvtool: cannot read the item table " << shown << '\n';
        return kFailed;
    }
    zv::Items items;
    zv::ParseItemList(bytes, items, nullptr);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const zv::ItemDef& d : items.defs)
        list.push_back({{"itemName", Utf8(d.itemName)},
                        {"icon", Utf8(d.iconPath)},
                        {"kind", d.kind},
                        {"description", Utf8(d.description)},
                        {"value", d.value},
                        {"label", Utf8(d.label)},
                        {"noBox", d.noBox}});
    out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kOk;
}

}  // namespace zvtool
