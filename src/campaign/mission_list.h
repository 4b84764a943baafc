// The mission list the harbor opens: every sea file the campaign allows, with its reward, clear count,
// overview and drops; choosing one runs the sortie checks and sorties into it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "campaign/mission.h"

namespace zv {

struct Game;

constexpr const char* SeaFolder = "Data\\Sea";

// One sea file found: its summary (the title of a mission with network seats shown as "通:title")
// and its rolled drops.
struct MissionEntry {
    MissionInfo info;
    DropEntry drops[DropSlots];
    char fileTitle[128] = "";  // the title as the file writes it, without the "通:" mark
};

// The sea files below `folder` in walk order, each read in summary mode with its drops rolled.
// Leaves g.mission's summary and drops as the last file left them.
std::vector<MissionEntry> BuildMissionList(Game& g, std::string_view folder = SeaFolder);

// Today as yyyymmdd: the computer's local date until the game server gives the date.
int TodayDate(const Game& g);

// Whether the campaign shows the mission: its level gate and, for a dated mission, today within
// dayLimitDate .. dayLimitDate + dayLimitValue days (dates normalised through the calendar).
bool MissionVisible(const MissionInfo& info, int seaLevel, int today);
// The entries that pass, in order; an entry that fails has its drop names cleared.
std::vector<MissionEntry> VisibleMissions(std::vector<MissionEntry>& entries, int seaLevel, int today);

// The refusal for a mission that takes only one command kind (shipType 0, 1, 2); nullptr otherwise.
const char* CommandKindRefusal(int shipType);
// A mod name that is not empty, not "Data" and not the data folder in use.
bool ModMismatch(const MissionInfo& info, std::string_view dataFolder);
// The Yes/No question before a sortie; `alone` for a mission with network seats played without
// logging in. The named drops are listed under "出現物".
std::string SortieQuestion(const MissionInfo& info, const DropEntry* drops, int dropCount, bool alone);

// What the checks decided.
enum class SortieDecision { Refused, Sortie, SortieAlone };
// The sortie checks with their messages and questions: command kind, the drops into the mission's
// slots, warehouse space, mod, login and money. A refusal changes nothing but the drop slots.
SortieDecision CheckMissionSortie(Game& g, const MissionEntry& entry);
// Saves, loads the mission in battle mode, grants the blocks the mission names, copies its values
// into the campaign record, shows the control hint, pays the sortie cost and begins the sortie.
// 0 on a sortie; -1 when the load ended the game or the kit, or placed no ship for the player (said).
int SortieMission(Game& g, const MissionEntry& entry, SortieDecision how);

// The sortie's last steps, shared with a script's sortie: the cost paid, the blessing (unless the
// mission's network seats are played online), the mission's music and the battle begun.
void LaunchSortie(Game& g, int cost, bool networkSeats);

// The list's highlight and the first row shown: a move goes one row up or down, and the list
// scrolls instead when the highlight is on its top or fifth row and more missions lie beyond.
constexpr int MissionRows = 5;
struct MissionCursor {
    int top = 0;
    int chosen = 0;
    // False when the highlight is already at that end of the list.
    bool Move(int step, int count);
};

// The list screen; returns with GameState Sortie and a begun sortie when a mission was chosen, and
// with GameState unchanged when the player left it.
void ShowMissionList(Game& g);

}  // namespace zv
