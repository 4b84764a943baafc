// The campaign's run-wide values that persist between battles: the sortied mission's copies, the
// script flags of the added models, the blessing and the harbor save slots' credit.
#pragma once

namespace zv {

constexpr int ScriptFlagModels = 21;   // one set per added model
constexpr int ScriptFlagCount = 11;    // flags 0..10 of each
constexpr int SavedFlagModels = 20;    // the save game keeps flags 0..9 of models 0..19
constexpr int SavedFlagCount = 10;
constexpr int BlessCount = 5;
constexpr int SaveSlotCount = 27;      // harbor save slots "ShipData0.dat" .. "ShipData26.dat"
constexpr int LevelCap = 9999;         // PendingLevel is saved as at most this

// `Funds` and `SeaLevel` live in the run values (RunValues); the battle's report and end values
// in the battle state. Everything else the save game's campaign record holds is here.
struct CampaignState {
    int reward = 0;          // the sortied mission's reward, added to Funds on the result screen
    int sortieCost = 0;      // the sortied mission's sortie cost
    int PendingLevel = 0;    // the sortied mission's next sea level
    char workText[1028] = "";  // start-up's and the online checks' scratch text (kept as it stands)
    char ShipPath[260] = "";   // the ship the player is editing
    char campNameA[32] = "";   // the sortied mission's camp names
    char campNameB[32] = "";
    char clearDeletePath[260] = "";  // the sortied mission's delete-on-clear path
    int seaValue = 0;          // reset by the sea loader
    char seaText[20] = "";     // reset by the sea loader
    int ClearCount = 0;        // the sortied mission's clear count
    int endValue = 0;          // the fourth battle-end value; a mission's end sets it to 0

    signed char ScriptFlags[ScriptFlagModels][ScriptFlagCount] = {};
    int UseBless = 0;          // a one-sortie blessing is pending
    float Bless[BlessCount] = {};

    int CurrentSlot = -1;                 // the harbor save slot in use, -1 none
    int SlotCredit[SaveSlotCount] = {};   // refund credit of each harbor save slot
    int NoSlotCredit = 0;                 // the credit when no slot is in use (not saved)
};

}  // namespace zv
