// Building and filtering the mission list, the sortie checks and the sortie itself.
#include "campaign/mission_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/battle.h"
#include "campaign/control_hint.h"
#include "campaign/inventory.h"
#include "campaign/sea_file.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "ship/save_game.h"
#include "util/files.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {

namespace {

// Turns the sea files of a folder into list entries, filters them by date and level, and takes a
// chosen one from the checks into battle. The shared record g.mission serves as the working copy:
// a summary read fills it and BuildMissionList copies it out, and later the checks and
// SortieMission put the chosen entry's values back into it. SortieMission relies on the decision
// from CheckMissionSortie and does not repeat its questions or its test of the funds.
constexpr const char* kNotLoggedIn = "ログインしていない為|通信を使った機能を|使用出来ません。";

// The capacity bounds the read, so a buffer filled to its last byte without a NUL is still read
// only to its end.
std::string Field(const char* text, std::size_t capacity) { return std::string(text, strnlen(text, capacity)); }

bool HasNetworkSeats(const MissionInfo& info) { return info.netShipCount >= 1; }

bool Ask(Game& g, const std::string& text) { return ShowMessage(g, text, DialogYesNo) == AnswerYes; }

}  // namespace

std::vector<MissionEntry> BuildMissionList(Game& g, std::string_view folder) {
    std::vector<MissionEntry> entries;
    for (const std::string& path : util::SeaFiles(folder)) {
        // Every file is read into the same record, so drops of the file before would otherwise
        // show up in an entry whose own file names none.
        ClearDrops(g.mission);
        util::CopyText(g.mission.info.path, path);
        LoadSea(g, path, 1, 0);
        MissionEntry e;
        e.info = g.mission.info;
        util::CopyText(e.info.path, path);
        for (int d = 0; d < DropSlots; ++d) e.drops[d] = g.mission.drops[d];
        util::CopyText(e.fileTitle, Field(e.info.title, sizeof e.info.title));
        // Only the shown title gets the mark. fileTitle keeps the plain one, which SortieMission
        // later compares with the blocks' ExtraText.
        if (HasNetworkSeats(e.info)) util::CopyText(e.info.title, "通:" + Field(e.fileTitle, sizeof e.fileTitle));
        entries.push_back(e);
    }
    return entries;
}

int TodayDate(const Game& g) {
    const kit::DateTime now = g.kit.LocalTime();
    // Month 3 and day 7 add 307 to the year times 10000, so comparing two such numbers as integers
    // puts the days in calendar order.
    return now.year * 10000 + now.month * 100 + now.day;
}

bool MissionVisible(const MissionInfo& info, int seaLevel, int today) {
    const std::string date = Field(info.dayLimitDate, sizeof info.dayLimitDate);
    if (!date.empty()) {
        const int first = util::AddDays(date, 0);
        const int last = util::AddDays(date, info.dayLimitValue);
        // Both ends count: a dayLimitValue of 0 shows the mission on that one day, and 3 shows it
        // on four days.
        if (today < first || today > last) return false;
    }
    return seaLevel >= info.seaLevel;
}

std::vector<MissionEntry> VisibleMissions(std::vector<MissionEntry>& entries, int seaLevel, int today) {
    std::vector<MissionEntry> visible;
    for (MissionEntry& e : entries) {
        if (MissionVisible(e.info, seaLevel, today)) {
            visible.push_back(e);
        } else {
            // This changes the caller's entries, not just the result; the index, percent and count
            // of the drop stay as they were.
            for (DropEntry& d : e.drops) d.itemName[0] = '\0';
        }
    }
    return visible;
}

const char* CommandKindRefusal(int shipType) {
    switch (shipType) {
    case 0: return "船系の司令部の艦しか|参加出来ません。";
    case 1: return "航空系の司令部の艦しか|参加出来ません。";
    case 2: return "潜水艦系の司令部の艦しか|参加出来ません。";
    default: return nullptr;
    }
}

bool ModMismatch(const MissionInfo& info, std::string_view dataFolder) {
    const std::string mod = Field(info.modName, sizeof info.modName);
    return !mod.empty() && mod != "Data" && mod != dataFolder;
}

std::string SortieQuestion(const MissionInfo& info, const DropEntry* drops, int dropCount, bool alone) {
    std::string text;
    if (alone) {
        text = kNotLoggedIn;
        text += info.sortieCost < 1 ? "|出撃しますか？" : "|出撃費用:" + std::to_string(info.sortieCost) + "が掛かります。|出撃しますか？";
    } else {
        text = info.sortieCost < 1 ? "出撃しますか？" : "出撃費用:" + std::to_string(info.sortieCost) + "必要です。|出撃しますか？";
    }
    std::string names;
    for (int i = 0; i < dropCount; ++i) {
        const std::string name = Field(drops[i].itemName, sizeof drops[i].itemName);
        // The name alone decides whether a drop is listed, not its count. The heading is added
        // only when at least one name was found.
        if (name.empty()) continue;
        if (!names.empty()) names += "|";
        names += name;
    }
    if (!names.empty()) text += "|| |出現物|" + names;
    return text;
}

SortieDecision CheckMissionSortie(Game& g, const MissionEntry& entry) {
    const MissionInfo& info = entry.info;
    const int slot = g.run.PlayerShipSlot;
    if (const char* refusal = CommandKindRefusal(info.shipType)) {
        // The slot is tested first because it indexes the ships; a player without a valid ship
        // slot is refused like one of the wrong kind.
        if (!ShipSlots::Valid(slot) || g.ships[slot].kind != info.shipType) {
            ShowMessage(g, refusal);
            return SortieDecision::Refused;
        }
    }
    // FitsPending is handed only the game, so the entry's drops have to be in the mission's slots
    // before the call.
    for (int d = 0; d < DropSlots; ++d) g.mission.drops[d] = entry.drops[d];
    if (FitsPending(g) > 0 && !Ask(g, "倉庫が満杯ですが|出撃しますか？")) return SortieDecision::Refused;
    if (ModMismatch(info, g.run.DataFolder)) {
        const std::string mod = Field(info.modName, sizeof info.modName);
        // A nonzero modMode makes the mod binding and ends the matter here; with 0 the player may
        // go on after a question.
        if (info.modMode != 0) {
            ShowMessage(g, mod + "|使用MODが違います。|出撃を中止します。");
            return SortieDecision::Refused;
        }
        if (!Ask(g, mod + "|使用MODが違いますが|出撃しますか？")) return SortieDecision::Refused;
    }
    const bool seats = HasNetworkSeats(info);
    if ((info.showRoomList == 1 || seats) && g.run.LoggedIn) {
        // The fleet rooms and the peers come with the online layer.
        ShowMessage(g, "通信を使った任務は|まだ遂行出来ません。");
        return SortieDecision::Refused;
    }
    // A room-list mission gets a notice without a Yes/No choice, while the others ask and can be
    // declined. Past this point, network seats mean that the player is not logged in, which is why
    // `seats` is passed as `alone`.
    if (info.showRoomList == 1) {
        ShowMessage(g, kNotLoggedIn);
    } else if (!Ask(g, SortieQuestion(info, entry.drops, DropSlots, seats))) {
        return SortieDecision::Refused;
    }
    // Also checked for a room-list mission played alone: its cost is paid all the same.
    if (info.sortieCost > g.run.Funds) {
        ShowMessage(g, "出撃費用が不足しています。");
        return SortieDecision::Refused;
    }
    return info.showRoomList == 1 || seats ? SortieDecision::SortieAlone : SortieDecision::Sortie;
}

int SortieMission(Game& g, const MissionEntry& entry, SortieDecision how) {
    const MissionInfo& info = entry.info;
    const int slot = g.run.PlayerShipSlot;
    if (how == SortieDecision::Refused || !ShipSlots::Valid(slot)) return -1;
    // The save comes before the load and before LaunchSortie takes the cost, so it holds the funds
    // as they were before the sortie.
    WriteSave(g, SaveGamePath, false);

    // The last battle's end, result and ship counts are not this one's.
    g.battle.ended = 0;
    g.battle.Result = 0;
    g.battle.ResultLocked = 0;
    g.battle.Report.sortiedA = g.battle.Report.metB = 0;
    const bool seats = HasNetworkSeats(info);
    ShowControlHint(g, seats ? HintForm::ChatKeys : HintForm::Plain, false);
    BackUpDesign(g, slot);  // the design the harbor gets back after the battle
    g.mission.info = info;
    // Reset so that the test after the load sees only ships placed by this load, not the count of
    // an earlier mission.
    g.mission.ShipCount = 0;
    LoadSea(g, info.path, 0, 0);
    if (g.run.GameState == Quit || g.run.KitEnded) return -1;
    if (g.mission.ShipCount < 1 || g.ships[slot].weight <= 0.0f) {
        std::fprintf(stderr, "mission list: %s places no ship for the player\n", util::Cp932ToUtf8(info.path).c_str());
        ShowMessage(g, "自艦が配置されていません。");
        return -1;
    }
    // The battle load reads no summary: the mission's own values come from the list.
    g.mission.info = info;
    for (int d = 0; d < DropSlots; ++d) g.mission.drops[d] = entry.drops[d];

    const std::string title = Field(entry.fileTitle, sizeof entry.fileTitle);
    // An empty title must not take part: it would equal the ExtraText of every block that has none
    // and grant them all.
    for (BlockDef& def : g.tables.blocks.defs)
        if (!title.empty() && Field(def.ExtraText, sizeof def.ExtraText) == title) def.GrantState = 1;

    CampaignState& c = g.campaign;
    c.ClearCount = info.clearFlag;
    c.reward = info.reward;
    c.sortieCost = info.sortieCost;
    // The next level is only put aside here; g.run.SeaLevel, which filters the list, is not
    // touched.
    c.PendingLevel = info.nextSeaLevel;
    util::CopyText(c.campNameA, Field(info.campNameA, sizeof info.campNameA));
    util::CopyText(c.campNameB, Field(info.campNameB, sizeof info.campNameB));
    util::CopyText(c.clearDeletePath, Field(info.cdelList, sizeof info.cdelList));
    ApplyMissionFog(g);

    // Played alone, a mission with network seats starts as one without them.
    ShowControlHint(g, HintForm::StartPrompt, true);
    if (g.run.KitEnded) return -1;
    LaunchSortie(g, info.sortieCost, seats);
    return 0;
}

// Scrolls just far enough to keep the highlight in view: from top 0 and chosen 4, a step of 1 in a
// list of 8 gives chosen 5 and top 5 - 5 + 1 = 1. An empty list has to leave early, since the
// clamp's upper bound would be -1.
bool MissionCursor::Move(int step, int count) {
    if (count <= 0) return false;
    const int next = std::clamp(chosen + step, 0, count - 1);
    if (next == chosen) return false;
    chosen = next;
    if (chosen < top) top = chosen;
    if (chosen >= top + MissionRows) top = chosen - MissionRows + 1;
    return true;
}

void LaunchSortie(Game& g, int cost, bool networkSeats) {
    g.run.Funds -= cost;
    if (!(g.run.LoggedIn && networkSeats)) ApplyBlessingAtSortie(g);
    const int track = g.mission.setup.bgmIndex;
    // A track outside 0 to 9 leaves the running music alone, without even stopping it.
    if (track >= 0 && track <= 9) {
        StopMusic(g);
        PlayMusic(g, track);
    }
    BeginSortie(g);
}

}  // namespace zv
