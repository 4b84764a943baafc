// Moving parts: the parameters of sliding and turning blocks, the start of one step of the motion and
// its frames.
#include "battle/mechanism.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "util/text.h"

namespace zv {
namespace {

// Moves a ship's blocks through numbered steps by giving cells a fixed change per frame.
// StartMechanism clears those changes, reads the Params of each sliding or turning block and lets
// ActOn add the motion of those that belong to the step. AdvanceMechanism then applies the changes
// frame by frame and, when the longest motion ends, moves to the next step and calls
// StartMechanism again. The two share the ship's cellStep, cellTurnStep and cellStepsLeft arrays
// and its Mechanism record, so a step must be started before it is advanced.
constexpr int kFields = 9;
constexpr double kLargest = 32767.0;  // the motion's counters are 16-bit
constexpr float kDegree = 3.1415927f / 180.0f;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A decimal number with optional blanks around it: sign, digits, an optional fraction and exponent.
bool IsNumber(std::string_view t) {
    // The whole text must match, so " -3.5e2 " passes while "12x", "." and "1e" fail.
    std::size_t i = 0, n = t.size();
    while (i < n && Blank(t[i])) ++i;
    while (n > i && Blank(t[n - 1])) --n;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    int digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" both count.
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        int exponent = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == n;
}

// The cells the moving-part steps work on: every cell of every line that holds blocks.
template <typename F>
void ForEachLineCell(const BattleShip& s, F&& f) {
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            // A line runs along the rows of one layer and column. Empty cells in a line that holds
            // blocks are still visited, and callers receive the indices as layer, row, column.
            if (s.lineBlockCount[l][c] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r) f(l, r, c);
        }
}

// Resolves a selector against the acting block's index on its axis.
int Resolve(int selector, int own) {
    if (selector == 1) return own;
    if (selector == 2) return -own;
    return selector;
}

// P turned about `pivot`: about x by a[0], then y by a[1], then z by a[2] (radians).
void TurnAbout(const float p[3], const float pivot[3], const float a[3], float out[3]) {
    // Each turn works on the result of the one before, so the order of the axes matters. A quarter
    // turn about y alone takes a point 1 unit along +z from the pivot to 1 unit along +x.
    const float x = p[0] - pivot[0], y = p[1] - pivot[1], z = p[2] - pivot[2];
    const float cx = std::cos(a[0]), sx = std::sin(a[0]);
    const float y1 = y * cx + z * sx;
    const float z1 = z * cx - y * sx;
    const float cy = std::cos(a[1]), sy = std::sin(a[1]);
    const float x2 = x * cy + z1 * sy;
    const float z2 = z1 * cy - x * sy;
    const float cz = std::cos(a[2]), sz = std::sin(a[2]);
    const float x3 = x2 * cz - y1 * sz;
    const float y3 = x2 * sz + y1 * cz;
    out[0] = pivot[0] + x3;
    out[1] = pivot[1] + y3;
    out[2] = pivot[2] + z2;
}

// One acting block (layer L, row R, column K) adds its motion to the cells it selects.
void ActOn(Game& g, int slot, int L, int R, int K, const MovingPart& part, int direction) {
    BattleShip& s = g.ships[slot];
    Mechanism& m = s.mechanism;
    const ShipCell& actor = s.cells[L][R][K];
    float at[3];
    for (int k = 0; k < 3; ++k) at[k] = s.position[k] + actor.offset[k];
    PlayAt(g, actor.sound, at[0], at[1], at[2]);
    const int n = part.frames;
    // The step lasts as long as its slowest block: motions of 30 and 50 frames give 50.
    if (n > m.framesLeft) m.framesLeft = static_cast<std::int16_t>(n);
    float move[3];
    // Running backward negates the motion: a slide of 8 over 4 frames adds 2 a frame forward and
    // -2 a frame backward.
    for (int k = 0; k < 3; ++k) move[k] = direction == 1 ? -part.move[k] : part.move[k];
    const bool turns = actor.blockKind == BlockTurns;
    float pivot[3] = {};
    if (turns) {
        for (int k = 0; k < 3; ++k) {
            // The acting block is its own pivot, so if it selects itself it turns in place.
            pivot[k] = actor.offset[k];
            move[k] *= kDegree;
        }
    }
    ForEachLineCell(s, [&](int l, int r, int c) {
        if (!MechanismSelects(part.selector[0], L, l) || !MechanismSelects(part.selector[1], R, r) ||
            !MechanismSelects(part.selector[2], K, c))
            return;
        // Offsets are only read here, so all acting blocks of a step work from the positions at
        // its start, whatever order they are visited in.
        const float* p = s.cells[l][r][c].offset;
        float* step = s.cellStep[l][r][c];
        if (turns) {
            float end[3];
            TurnAbout(p, pivot, move, end);
            for (int k = 0; k < 3; ++k) {
                // The cell travels in a straight line to its turned place, not along the arc,
                // while its rotation changes evenly. In a quarter turn, a cell 10 units from the
                // pivot is about 7.07 units away halfway through.
                step[k] += (end[k] - p[k]) / static_cast<float>(n);
                s.cellTurnStep[l][r][c][k] += move[k] / static_cast<float>(n);
            }
        } else {
            for (int k = 0; k < 3; ++k) step[k] += move[k] / static_cast<float>(n);
        }
        s.cellStepsLeft[l][r][c] = static_cast<std::int16_t>(n);
        // The delay belongs to the whole ship: while it counts down, no cell moves.
        m.delay = static_cast<std::int16_t>(part.delay);
    });
}

}  // namespace

// "0:1:0:0:0:5:0:20:0" acts at step 0 on the block's own layer and those above, in all rows and
// columns, raising them 5 units over 20 frames, or 0.25 a frame. On failure out keeps its
// defaults, because it is filled only after every check.
int ParseMovingPart(std::string_view params, MovingPart& out) {
    out = MovingPart{};
    double value[kFields] = {};
    std::size_t pos = 0;
    // After a closing colon pos equals the size; substr then yields an empty field, which reads as
    // 0.
    for (int f = 0; f < kFields && pos <= params.size(); ++f) {
        const std::string_view rest = params.substr(pos);
        const std::size_t colon = util::FindAnyOf(rest, ":");
        const std::string_view field = rest.substr(0, colon);
        bool empty = true;
        for (char ch : field) empty = empty && Blank(ch);
        if (!empty) {
            if (!IsNumber(field)) return -1;
            // The copy supplies the terminating zero that a view into the middle of the text
            // lacks.
            value[f] = util::ParseNumber(std::string(field).c_str());
            // A well-formed number such as 1e999 can still be too large for a double.
            if (!std::isfinite(value[f])) return -1;
        }
        if (colon == std::string_view::npos) break;
        pos += colon + 1;
    }
    // Checked before the casts below, since converting a double that int can't hold is undefined.
    for (int f : {0, 1, 2, 3, 7, 8})
        if (std::fabs(value[f]) > kLargest) return -1;
    for (int f = 4; f < 7; ++f)
        if (std::fabs(value[f]) > 1.0e9) return -1;
    out.step = static_cast<int>(value[0]);
    for (int k = 0; k < 3; ++k) {
        out.selector[k] = static_cast<int>(value[1 + k]);
        out.move[k] = static_cast<float>(value[4 + k]);
    }
    out.frames = static_cast<int>(value[7]);
    out.delay = static_cast<int>(value[8]);
    // ActOn divides by the frame count, so it must not be 0.
    if (out.frames < 1) out.frames = 1;
    if (out.delay < 0) out.delay = 0;
    return 0;
}

// For own 7, selector 1 takes indices 7 and up, 2 takes 0 to 7, 5 takes 5 and up, and -5 takes 0
// to 5. Selector 0 takes every index.
bool MechanismSelects(int selector, int own, int index) {
    const int s = Resolve(selector, own);
    return s >= 0 ? index >= s : index <= -s;
}

void StartMechanism(Game& g, int slot, int direction, int step) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    s.mechanism.framesLeft = 0;
    ForEachLineCell(s, [&](int l, int r, int c) {
        for (int k = 0; k < 3; ++k) {
            s.cellStep[l][r][c][k] = 0.0f;
            s.cellTurnStep[l][r][c][k] = 0.0f;
        }
        s.cellStepsLeft[l][r][c] = 0;
    });
    // A second pass is needed because an acting block can select cells anywhere in the walk;
    // clearing in the same pass would wipe motion already added.
    ForEachLineCell(s, [&](int l, int r, int c) {
        const ShipCell& cell = s.cells[l][r][c];
        if (cell.blockKind != BlockSlides && cell.blockKind != BlockTurns) return;
        const BlockDef* def = FindBlock(g, cell.blockType);
        if (!def) return;
        MovingPart part;
        if (ParseMovingPart(std::string_view(def->Params, strnlen(def->Params, sizeof def->Params)), part) != 0)
            return;
        if (part.step != step) return;
        ActOn(g, slot, l, r, c, part, direction);
    });
}

void AdvanceMechanism(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    Mechanism& m = s.mechanism;
    // The delay comes on top of the motion: 10 frames of delay and 30 of motion take 40 calls.
    if (m.delay > 0) {
        --m.delay;
        return;
    }
    --m.framesLeft;
    ForEachLineCell(s, [&](int l, int r, int c) {
        std::int16_t& left = s.cellStepsLeft[l][r][c];
        // A cell with a shorter motion stops here while the rest of the step runs on.
        if (left <= 0) return;
        --left;
        ShipCell& cell = s.cells[l][r][c];
        for (int k = 0; k < 3; ++k) {
            cell.offset[k] += s.cellStep[l][r][c][k];
            cell.rotation[k] += s.cellTurnStep[l][r][c][k];
        }
    });
    if (s.lineBoxesKept) RefreshLineBoxes(s);  // the moving parts have moved their lines
    if (m.framesLeft >= 1) return;
    m.framesLeft = 0;
    m.step = static_cast<std::int16_t>(m.step + (m.direction == 0 ? 1 : -1));
    // Going forward past step 10 ends the run at step 0 without starting anything.
    if (m.step > LastMechanismStep) {
        m.step = 0;
    } else {
        StartMechanism(g, slot, m.direction, m.step);
    }
    // A backward run goes from step 0 to -1, and this brings the stored step back to 0.
    if (m.step < 1) m.step = 0;
}

}  // namespace zv
