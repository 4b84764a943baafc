// The battle digest: the per-frame hash of the world and the one-line summary of a battle.
#include "battle/battle_digest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/game.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "util/cp932.h"

namespace zv {
namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

// 64-bit FNV-1a over the bytes of plain values.
struct Fnv {
    // Running state, which FoldWorldFrame seeds from the previous frame's digest, so each result
    // depends on all frames folded before it.
    std::uint64_t h;
    // Each byte is XORed in before the multiply, which wraps modulo 2^64. The result depends on
    // byte order, so reordering calls changes every digest.
    void Bytes(const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= kFnvPrime;
        }
    }
    // Widening to 64 bits makes every integer fold eight bytes, whatever its source type.
    void Int(std::int64_t v) { Bytes(&v, sizeof v); }
    // Hashes the exact bit pattern, so the smallest drift shows, and 0.0 and -0.0 hash
    // differently.
    void Real(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Reals(const float* v, int n) {
        for (int i = 0; i < n; ++i) Real(v[i]);
    }
};

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

}  // namespace

void FoldWorldFrame(Game& g) {
    BattleState& b = g.battle;
    // A stored digest of 0 means nothing has been folded yet, so the hash starts from the offset;
    // otherwise it carries on.
    Fnv f{b.worldDigest ? b.worldDigest : kFnvOffset};
    f.Int(static_cast<std::int64_t>(b.frame));
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& s = g.ships[i];
        if (!Alive(s)) continue;
        // The slot number goes in too, so the same ship state in another slot gives another hash.
        f.Int(i);
        f.Reals(s.position, 3);
        f.Reals(s.rotation, 3);
        f.Int(s.liveBlocks);
    }
    for (int i = 0; i < ShellSlotCount; ++i) {
        const Shell& sh = g.gunnery.shells[i];
        // Slots with lifetime 0 are left out, so stale values in them cannot affect the hash.
        if (sh.lifetime == 0) continue;
        f.Int(i);
        f.Int(sh.lifetime);
        f.Int(sh.owner);
        f.Reals(sh.position, 3);
    }
    f.Int(LiveEffects(g));
    for (const SmokeEmitter& e : g.effects.emitters) f.Int(e.timer);
    f.Int(b.Result);
    b.worldDigest = f.h;
}

std::string BattleDigest(const Game& g) {
    const BattleState& b = g.battle;
    const MissionSetup& s = g.mission.setup;
    char text[512];
    // Output is cut at 511 bytes plus the terminator, so a very long scene name shortens this part
    // without overrunning the buffer.
    std::snprintf(text, sizeof text, "frames %llu result %d gauges %.3f %.3f report %d %d %d %d scene %s",
                  static_cast<unsigned long long>(b.frame), b.Result, s.VictoryGauge, s.DefeatGauge,
                  b.Report.sortiedA, b.Report.lostA, b.Report.metB, b.Report.sunkB,
                  util::Cp932ToUtf8(b.EndScene).c_str());
    std::string out = text;
    for (int slot = 0; slot < ShipSlotTotal; ++slot) {
        const BattleShip& ship = g.ships[slot];
        // The mission's ships, and slots beyond them that hold a launched craft.
        if (slot >= g.mission.ShipCount && !Alive(ship) && ship.liveBlocks <= 0) continue;
        // The buffer is reused for each ship, as its previous content is already in out. lround
        // rounds halves away from zero: -2.5 prints as -3.
        std::snprintf(text, sizeof text, " | %d:%d alive %d blocks %d turrets %d at %ld,%ld,%ld", slot, ship.side,
                      Alive(ship) ? 1 : 0, ship.liveBlocks, ship.turretBlocks, std::lround(ship.position[0]),
                      std::lround(ship.position[1]), std::lround(ship.position[2]));
        out += text;
    }
    std::snprintf(text, sizeof text, " | world %016llx", static_cast<unsigned long long>(b.worldDigest));
    return out + text;
}

BattleAutomation ReadBattleAutomation() {
    BattleAutomation a;
    // Only the exact text "1" turns skipping on; an unset variable keeps the default.
    if (const char* skip = std::getenv("ZV_FRAME_SKIP")) a.frameSkip = std::strcmp(skip, "1") == 0;
    if (const char* file = std::getenv("ZV_BATTLE_DIGEST")) a.digestFile = file;
    return a;
}

int WriteBattleDigest(const Game& g, const std::string& diskPath, std::uint64_t firstFrame) {
    // Binary mode keeps line ends as a bare newline on Windows too; an existing file is
    // overwritten.
    std::FILE* f = std::fopen(diskPath.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "ZV_BATTLE_DIGEST: cannot write %s\n", diskPath.c_str());
        return -1;
    }
    const std::string line = BattleDigest(g);
    const bool ok = std::fprintf(f, "%s\nfirst-frame %llu\n", line.c_str(), static_cast<unsigned long long>(firstFrame)) > 0;
    // fclose comes first in the test so the file is closed even after a failed print. It can also
    // report buffered data that could not be written.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "ZV_BATTLE_DIGEST: cannot write %s\n", diskPath.c_str());
        return -1;
    }
    return 0;
}

}  // namespace zv
