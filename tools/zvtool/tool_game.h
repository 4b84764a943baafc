// The game the inspector reads files with: the headless kit and a game on it whose data folder is
// --data (or "Data"), as the game itself would read them.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/game.h"
#include "command.h"
#include "kit/kit.h"
#include "util/cp932.h"

namespace zvtool {

struct ToolGame {
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> g;
};

// False (and said on `err`) when the headless kit does not start.
inline bool StartToolGame(const Options& options, std::ostream& err, ToolGame& out) {
    out.kit = kit::MakeKit(kit::Backends::Headless);
    if (out.kit->Init(kit::StartOptions{}) < 0) {
        err << "zvtool: the headless kit did not start\n";
        return false;
    }
    out.g = std::make_unique<zv::Game>(*out.kit);
    util::CopyText(out.g->run.DataFolder,
                   options.dataFolder.empty() ? std::string("Data") : util::Utf8ToCp932(options.dataFolder));
    return true;
}

}  // namespace zvtool
