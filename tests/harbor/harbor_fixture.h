// The harbor's tests: a game on the headless kit with the small block table, a player's ship in
// slot 0, slot files written as the game writes them, and the messages the game showed (answered
// from a list, or with the question's starting choice).
#pragma once

#include <sys/time.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "harbor/save_slots.h"
#include "kit/headless/headless_backend.h"
#include "ship/ship_fixture.h"
#include "util/cp932.h"

namespace zvtest {

class HarborGame : public ShipGame {
public:
    explicit HarborGame(const std::string& script = "") : ShipGame(script) {
        zv::DialogAutomation().answer = [this](std::string_view text, int kind, int start) {
            messages.emplace_back(text);
            if (kind != zv::DialogYesNo || answers.empty()) return start;
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        Backend().recordDraws = true;
        hg.dir.Write("Data/Ship/keep", "");
    }
    ~HarborGame() { zv::DialogAutomation() = zv::DialogHooks{}; }

    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(hg.kit().GetBackend()); }

    // The player's ship: a hull, a bridge and a gun, named `name`.
    void PlayerShip(const char* name) {
        Put(0, 0, 0, kHull);
        Put(0, 0, 1, kBridge);
        Put(0, 0, 2, kGun);
        Build(0);
        util::CopyText(g().ships[0].name, name);
        util::CopyText(working().name, name);
    }

    // Slot k's file as the game writes it: `blocks` hull blocks in a row, built in `modTag`.
    std::string SlotBytes(const char* name, const char* modTag, int blocks = 2) {
        auto design = std::make_unique<zv::ShipDesign>();
        util::CopyText(design->name, name);
        for (int c = 0; c < blocks; ++c) {
            design->cells[1][0][c].present = 1;
            design->cells[1][0][c].blockType = kEngine;
        }
        return zv::FormatShipFile(*design, "", 0, modTag);
    }
    static std::string SlotDisk(int k) { return "Data/Ship/ShipData" + std::to_string(k) + ".dat"; }
    void WriteSlot(int k, const char* name, const char* modTag = "Data", int blocks = 2) {
        hg.dir.Write(SlotDisk(k), SlotBytes(name, modTag, blocks));
    }
    std::string ReadSlot(int k) { return hg.dir.Read(SlotDisk(k)); }
    void SetWriteTime(int k, long seconds) {
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        utimes(SlotDisk(k).c_str(), times);
    }

    // Every string drawn so far (UTF-8), in order.
    std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        for (const auto& op : Backend().drawLog)
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String) out.push_back(op.text);
        return out;
    }

    std::vector<std::string> messages;  // CP932, as shown
    std::deque<int> answers;            // for the Yes/No questions, in order
};

}  // namespace zvtest
