// The battle result screen ("戦果報告"): the ships sortied, lost, met and sunk, and the mission's
// reward counted into the player's money.
#pragma once

namespace zv {

struct Game;

constexpr int ResultCountFrames = 100;  // the count-up runs this many frames
constexpr int ResultTallyEvery = 20;    // the counting sound plays every this many frames
constexpr int ResultFadeFrames = 35;

// The money shown and the reward left after `counted` frames of the count-up (0..100): each frame
// moves 1 % of the reward; from the 100th frame on the exact sum and 0.
struct ResultTally {
    long long shownFunds = 0;
    long long rewardLeft = 0;
};
ResultTally TallyAfter(int funds, int reward, int counted);

// Funds plus reward in whole units, kept within the int range.
int FundsAfterReward(int funds, int reward);

// The screen: fades in, waits for a press, counts the campaign's reward up over 100 frames; the
// next press (during the count or after it) shows the sum and fades out; then Funds += the reward
// in whole units. A reward of 0 counts nothing and adds nothing. The counting sound is the
// catalogue's "C_SE.wav".
void ShowResults(Game& g);

}  // namespace zv
