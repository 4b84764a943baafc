// Feeds arbitrary bytes to the scene player as a scene file on the headless kit, with an input
// script that presses Enter every few frames and Escape now and then: every scene must end, move
// nothing outside the scratch folder, and leave the camera as it found it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "scratch_folder.h"
#include "app/game.h"
#include "campaign/scene_player.h"
#include "kit/kit.h"

namespace {

const std::string& ScratchFolder() { return fuzzing::ScratchFolder("/tmp/zv-fuzz-scene-XXXXXX"); }

void Write(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

constexpr int kLastFrame = 4000;

std::string InputScript() {
    std::string s;
    for (int f = 3; f < kLastFrame; f += 3) s += std::to_string(f) + " key RETURN " + (f % 2 ? "down\n" : "up\n");
    for (int f = 200; f < kLastFrame; f += 100) s += std::to_string(f) + " key ESCAPE down\n" + std::to_string(f + 1) + " key ESCAPE up\n";
    return s;
}

using fuzzing::InScratchFolder;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InScratchFolder inside(ScratchFolder());
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The scene, a second copy to jump to, and a file that moves may name.
    Write("s.txt", bytes);
    Write("t.txt", bytes);
    Write("m.txt", "move me");
    Write("input.txt", InputScript());

    auto kit = kit::MakeKit(kit::Backends::Headless);
    if (!kit->UseInputScript("input.txt") || kit->Init(kit::StartOptions{}) < 0) std::abort();
    zv::Game g(*kit);
    g.exitProcess = [](int) { std::abort(); };
    g.fonts.MainFont = kit->MakeFont(20, 3);
    const zv::HarborCamera camera = g.camera;
    const int owner = size > 0 ? static_cast<int>(data[0] % 24) - 2 : -1;  // -2 .. 21, some of them no model
    zv::PlayScene(g, "s.txt", owner, 0, 0);
    if (kit->FrameCount() >= static_cast<std::uint64_t>(kLastFrame)) std::abort();  // a scene that never ended
    if (g.camera.x != camera.x || g.camera.y != camera.y || g.camera.z != camera.z || g.camera.yaw != camera.yaw)
        std::abort();
    if (!std::filesystem::exists("input.txt")) std::abort();
    kit->End();
    return 0;
}
