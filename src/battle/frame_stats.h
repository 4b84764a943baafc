// ZV_FRAME_STATS=1: how fast the battle runs, measured on the wall clock (never by the world), printed
// once a second to stderr and once more for the whole battle when it ends.
#pragma once

#include <string>
#include <vector>

namespace zv {

// One summary line: frames (and how many were drawn), the mean and 99th-percentile frame time and
// the mean world-step time, in milliseconds. `label` starts the line.
std::string FrameStatsLine(const std::string& label, const std::vector<double>& frameMs,
                           const std::vector<double>& stepMs, int drawn);
// The q-quantile (0..1) of the values by the nearest-rank rule; 0 for none.
double Quantile(std::vector<double> values, double q);

class FrameStats {
public:
    FrameStats();  // reads ZV_FRAME_STATS
    bool On() const { return on_; }
    void FrameStarted();
    void WorldStepped();  // call right after the world step; its time counts from WorldStarting
    void WorldStarting();
    void FrameEnded(bool drawn);
    void BattleEnded();

private:
    bool on_ = false;
    long long frameStart_ = 0, stepStart_ = 0, lastPrint_ = 0;  // nanoseconds
    std::vector<double> frames_, steps_, allFrames_, allSteps_;
    int drawn_ = 0, allDrawn_ = 0;
};

}  // namespace zv
