// The built game folder for the content tests: a headless game working in it with its block and
// cannon tables loaded, and small readers for the game's comma-separated CP932 text files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_game.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zvtest::content {

// CP932 text as UTF-8, for messages.
inline std::string U8(std::string_view cp932) { return util::Cp932ToUtf8(cp932); }

// The lines of a file, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);  // LF is never part of a CP932 character
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        util::CutLineEnd(line);
        out.push_back(line);
        pos = end + 1;
    }
    return out;
}

// Comma fields as the game's tokenizer gives them (empty fields skipped).
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    util::Tokenizer t;
    for (const char* f = t.Next(line.c_str(), ","); f; f = t.Next(nullptr, ",")) out.push_back(f);
    return out;
}

// A message text split at its '|' line breaks (never inside a double-byte character).
inline std::vector<std::string> SplitBars(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        const std::size_t bar = util::FindText(text, "|");
        out.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos) return out;
        text.remove_prefix(bar + 1);
    }
}

// A headless game whose working folder is the built game folder, with the tables loaded.
class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::current_path(ZV_GAME_DIR);
        zv::Game& game = hg_.g();
        zv::LoadBlockList(&hg_.kit(), "Data", game.tables.blocks);
        zv::InstallCarriedShipReader(game);
        zv::LoadCannonList(&hg_.kit(), "Data", game.tables.cannons, game.tables.readCarriedShip);
    }
    void TearDown() override {
        zv::ReleaseShips(hg_.g());
        zv::ReleaseTables(hg_.kit(), hg_.g().tables);
    }
    zv::Game& g() { return hg_.g(); }

    HeadlessGame hg_;  // its own scratch folder is restored and removed afterwards
};

}  // namespace zvtest::content
