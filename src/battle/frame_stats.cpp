// The battle's frame statistics for players and benchmarks.
#include "battle/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "kit/platform.h"

namespace zv {
namespace {

// Times frames and world steps with the steady clock and turns the samples into summary lines on
// stderr. FrameStarted and FrameEnded bracket a frame, WorldStarting and WorldStepped a step, and
// each opening call must come before its closing one. Every sample goes into two lists, one
// emptied at each periodic print and one kept for the battle's line. With the switch off, the
// hooks return without reading the clock.
long long Now() { return kit::SteadyNanoseconds(); }
double Ms(long long ns) { return static_cast<double>(ns) / 1e6; }
double Mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

}  // namespace

// Takes the values by copy because it sorts them. With 60 values and q 0.99 the rank is ceil(59.4)
// = 60, index 59, so p99 is then the slowest frame.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size()));
    // A rank of 0, from q = 0, is caught before the subtraction, which would wrap round in an
    // unsigned type.
    const std::size_t at = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return values[std::min(at, values.size() - 1)];
}

std::string FrameStatsLine(const std::string& label, const std::vector<double>& frameMs,
                           const std::vector<double>& stepMs, int drawn) {
    const double mean = Mean(frameMs);
    char line[256];
    // The line is cut at 255 characters if the label is very long. A mean of 0, as with no frames,
    // prints a rate of 0 instead of dividing by it.
    std::snprintf(line, sizeof line,
                  "%s: %zu frames (%d drawn), %.1f frames a second, frame mean %.2f ms, p99 %.2f ms, "
                  "world step mean %.3f ms",
                  label.c_str(), frameMs.size(), drawn, mean > 0.0 ? 1000.0 / mean : 0.0, mean,
                  Quantile(frameMs, 0.99), Mean(stepMs));
    return line;
}

FrameStats::FrameStats() {
    const char* v = std::getenv("ZV_FRAME_STATS");
    on_ = v && std::strcmp(v, "1") == 0;
    lastPrint_ = Now();
}

void FrameStats::FrameStarted() {
    if (on_) frameStart_ = Now();
}

void FrameStats::WorldStarting() {
    if (on_) stepStart_ = Now();
}

void FrameStats::WorldStepped() {
    if (!on_) return;
    const double ms = Ms(Now() - stepStart_);
    steps_.push_back(ms);
    allSteps_.push_back(ms);
}

void FrameStats::FrameEnded(bool drawn) {
    if (!on_) return;
    const long long now = Now();
    const double ms = Ms(now - frameStart_);
    frames_.push_back(ms);
    allFrames_.push_back(ms);
    drawn_ += drawn ? 1 : 0;
    allDrawn_ += drawn ? 1 : 0;
    // Checked at frame ends, so a period runs a little over a second. Frames after the last print
    // appear just in the battle's line.
    if (now - lastPrint_ < 1000000000LL) return;
    std::fprintf(stderr, "%s\n", FrameStatsLine("frame-stats", frames_, steps_, drawn_).c_str());
    frames_.clear();
    steps_.clear();
    drawn_ = 0;
    lastPrint_ = now;
}

void FrameStats::BattleEnded() {
    if (!on_ || allFrames_.empty()) return;
    std::fprintf(stderr, "%s\n", FrameStatsLine("frame-stats battle", allFrames_, allSteps_, allDrawn_).c_str());
}

}  // namespace zv
