// zvtool model: loads a model the way the game does and reports what it holds, as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/model/model_data.h"
#include "command.h"

namespace zvtool {

// The report of a loaded model: frames, counts, texture paths, animations and bounds; texts in UTF-8.
nlohmann::ordered_json ModelReport(const kit::ModelData& data);

// model FILE: prints the report (or {"loaded": false, "error": ...}); 0 loaded, 1 not, 2 usage.
int RunModel(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
