// A game context on the headless kit in a fresh working folder, driven by an input script.
#pragma once

#include <memory>
#include <string>

#include "app/game.h"
#include "kit/credentials.h"
#include "kit/kit.h"
#include "support/temp_dir.h"

namespace zvtest {

// Thrown by the test's exit hook so that a quitting game unwinds back into the test.
struct ExitCalled {
    int code;
};

class HeadlessGame {
public:
    // `script` is the text of an input script; the kit starts with it and with fonts made.
    explicit HeadlessGame(const std::string& script = "", bool init = true) : kit_(kit::MakeKit(kit::Backends::Headless)) {
        dir.Write("input.txt", script);
        kit_->UseInputScript("input.txt");
        game_ = std::make_unique<zv::Game>(*kit_);
        game_->credentials = &store;
        game_->exitProcess = [](int code) { throw ExitCalled{code}; };
        if (init) {
            kit_->Init(kit::StartOptions{});
            game_->fonts.MainFont = kit_->MakeFont(20, 3);
        }
    }

    zv::Game& g() { return *game_; }
    kit::Kit& kit() { return *kit_; }

    TempDir dir;
    kit::MemoryCredentialStore store;

private:
    std::unique_ptr<kit::Kit> kit_;
    std::unique_ptr<zv::Game> game_;
};

}  // namespace zvtest
