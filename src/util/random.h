// Seeded random numbers with the game's ranges. One generator per world keeps battles repeatable;
// the cosmetic side keeps its own so that drawing never disturbs the world's sequence.
#pragma once

#include <cstdint>

namespace util {

// xoshiro128** seeded through splitmix64: small, fast and the same on every platform and compiler.
class Rng {
public:
    explicit Rng(std::uint32_t seed = 1) { Seed(seed); }

    void Seed(std::uint32_t seed) {
        std::uint64_t x = seed;
        for (auto& word : s_) {
            x += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = static_cast<std::uint32_t>(z ^ (z >> 31));
        }
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
    }

    std::uint32_t Next() {
        const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint32_t t = s_[1] << 9;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 11);
        return result;
    }

    // 0 .. maxInclusive; 0 when maxInclusive is 0 or negative.
    int Upto(int maxInclusive) {
        if (maxInclusive <= 0) return 0;
        const std::uint64_t span = static_cast<std::uint64_t>(maxInclusive) + 1;
        return static_cast<int>((static_cast<std::uint64_t>(Next()) * span) >> 32);
    }

private:
    static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    std::uint32_t s_[4] = {};
};

}  // namespace util
