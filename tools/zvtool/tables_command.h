// zvtool tables: reads the block and cannon tables of a data folder the way the game does (without
// models or sounds) and prints them as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.h"
#include "data/block_table.h"
#include "data/cannon_table.h"

namespace zvtool {

// {"blocks": [...], "cannons": [...], "carriedShips": n} with the records' fields by name, texts UTF-8.
nlohmann::ordered_json TablesReport(const zv::BlockTable& blocks, const zv::CannonTable& cannons);

// tables: 0 with the report (tables that cannot be read are empty), 2 for arguments.
int RunTables(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
