// The battle result screen: the report sheet fades in, the reward counts up into the money shown,
// and the money is paid on leaving.
#include "campaign/result_screen.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/spine.h"
#include "campaign/transition.h"

namespace zv {
namespace {

// The report runs as a frame loop in which a phase decides what a press does and which way the
// sheet fades. ShowResults takes the funds and the reward once on entry; in each frame it reads
// input, advances the phase, has TallyAfter work out the two figures and passes them to DrawSheet.
// The count is display only: g.run.Funds is written once, after the loop, from the same two
// starting values. Leaving because the kit has ended comes before that payment.
const char* const kSheet = "Media\\IMG\\Menu\\戦果報告.png";
constexpr int kResultMusic = 1;

// A press leads from Waiting to Counting, or straight to Counted when the reward is 0. Counting
// becomes Counted after its last frame, or Leaving on a press; Counted waits for a press, and
// Leaving ends the loop once the fade reaches 0.
enum class Phase { Waiting, Counting, Counted, Leaving };

// Ink on the report sheet's paper.
constexpr kit::Colour kInk = kit::Rgb(46, 34, 22);

void Line(Game& g, int x, int y, const char* text) { g.kit.DrawString(x, y, text, kInk, g.fonts.MainFont); }

void DrawSheet(Game& g, int sheet, const ResultTally& tally, double fade) {
    const ReportCounts& r = g.battle.Report;
    g.kit.Clear();
    // The fade of 0 to 1 becomes an alpha of 0 to 255. The blend stays set until the end of the
    // function, so the text fades together with the sheet.
    g.kit.SetBlend(kit::Blend::Alpha, static_cast<int>(fade * 255.0));
    g.kit.DrawImage(0, 0, sheet, true);
    char text[160];
    std::snprintf(text, sizeof text, "%s　出撃艦艇数:%d隻", r.campNameA, ShownSortiedA(r));
    Line(g, 385, 205, text);
    std::snprintf(text, sizeof text, "　　　　　損失艦艇数:%d隻", r.lostA);
    Line(g, 385, 245, text);
    // The survivors are worked out from the number shown as sortied, so the three lines add up on
    // the sheet.
    std::snprintf(text, sizeof text, "　　　　　残存艦艇数:%d隻", ShownSortiedA(r) - r.lostA);
    Line(g, 385, 285, text);
    Line(g, 405, 325, "======================");
    std::snprintf(text, sizeof text, "%s　会敵艦艇数:%d隻", r.campNameB, ShownMetB(r));
    Line(g, 385, 345, text);
    std::snprintf(text, sizeof text, "　　　　　撃沈艦艇数:%d隻", r.sunkB);
    Line(g, 385, 405, text);
    std::snprintf(text, sizeof text, "　　　　　残存艦艇数:%d隻", ShownMetB(r) - r.sunkB);
    Line(g, 385, 445, text);
    Line(g, 385, 485, "======================");
    std::snprintf(text, sizeof text, "資金:%lld ＋%lld", tally.shownFunds, tally.rewardLeft);
    Line(g, 445, 505, text);
    g.kit.SetBlend(kit::Blend::None, 255);
}

}  // namespace

// Both figures drop their fractions. With funds 1000, reward 250 and 1 frame counted, 2.5 has
// moved: 1002 is shown and 247 is left, one short of 1250 together. That is why the finished count
// uses whole numbers instead.
ResultTally TallyAfter(int funds, int reward, int counted) {
    ResultTally t;
    if (counted >= ResultCountFrames) {
        t.shownFunds = static_cast<long long>(funds) + reward;
        return t;
    }
    const double moved = static_cast<double>(reward) * 0.01 * std::max(0, counted);
    t.shownFunds = static_cast<long long>(static_cast<double>(funds) + moved);
    t.rewardLeft = static_cast<long long>(static_cast<double>(reward) - moved);
    return t;
}

int FundsAfterReward(int funds, int reward) {
    // Added in 64 bits, because an int sum could overflow before the limits are tested.
    const long long sum = static_cast<long long>(funds) + reward;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

void ShowResults(Game& g) {
    if (g.run.KitEnded) return;
    const int funds = g.run.Funds;
    const int reward = g.campaign.reward;
    const int sheet = g.kit.LoadImage(kSheet);
    const int tally = g.media.resultSound;  // "Media\SE\C_SE.wav", loaded with the catalogue
    g.kit.SetSoundVolume(tally, static_cast<int>(g.settings.SeVolume * 2.55));
    StopMusic(g);
    PlayMusic(g, kResultMusic);
    for (int& k : g.keys.key) k = 0;

    PressWatch press(g);
    Phase phase = Phase::Waiting;
    int counted = 0;
    double fade = 0.0;
    for (;;) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
        if (g.run.KitEnded) return;
        ReadKeys(g, g.keys);
        const bool pressed = press.Pressed();
        switch (phase) {
        case Phase::Waiting:
            fade = std::min(1.0, fade + 1.0 / ResultFadeFrames);
            if (pressed) phase = reward == 0 ? Phase::Counted : Phase::Counting;
            break;
        case Phase::Counting:
            fade = std::min(1.0, fade + 1.0 / ResultFadeFrames);
            if (pressed) {
                phase = Phase::Leaving;
                break;
            }
            // Tested before the counter goes up, so the sound plays at 0, 20, 40, 60 and 80: five
            // times in a full count, the first at once.
            if (counted % ResultTallyEvery == 0) g.kit.PlaySound(tally, kit::Play::Normal, true);
            if (++counted >= ResultCountFrames) phase = Phase::Counted;
            break;
        case Phase::Counted:
            fade = std::min(1.0, fade + 1.0 / ResultFadeFrames);
            if (pressed) phase = Phase::Leaving;
            break;
        case Phase::Leaving:
            // Fades down from wherever the sheet stands, so leaving before it has fully appeared
            // takes fewer than ResultFadeFrames frames.
            fade = std::max(0.0, fade - 1.0 / ResultFadeFrames);
            break;
        }
        // Leaving counts as finished too: a press in the middle of the count shows the full sum in
        // that same frame and keeps it during the fade out.
        const bool finished = phase == Phase::Counted || phase == Phase::Leaving;
        DrawSheet(g, sheet, TallyAfter(funds, reward, finished ? ResultCountFrames : counted), fade);
        g.kit.Flip();
        if (phase == Phase::Leaving && fade <= 0.0) break;
    }
    g.run.Funds = FundsAfterReward(funds, reward);
    g.kit.DeleteImage(sheet);
    SpendInput(g.keys);
}

}  // namespace zv
