// Loading a sea file: the reset, the header, the line loop and the steps at the end of the file.
#include "campaign/sea_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game.h"
#include "campaign/items.h"
#include "campaign/sea_loader.h"
#include "ship/scramble.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace sea {

Args::Args(const std::string& line) { tok_.Next(line.c_str(), ",\r\n"); }

const char* Args::Text() & { return tok_.Next(nullptr, ",\r\n"); }

int Args::Int() { return util::ParseInt(Text()); }

double Args::Real() {
    const double v = util::ParseNumber(Text());
    return std::isfinite(v) ? v : 0.0;  // "inf", "nan" and overflowing numbers read as no number
}

float Args::Float() {
    const double v = Real();
    return std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f;
}

std::string FirstArg(const std::string& line) {
    Args a(line);
    const char* text = a.Text();
    return text ? text : "";
}

bool Has(std::string_view line, std::string_view command) {
    return util::FindText(line, command) != std::string_view::npos;
}

void CopyArg(char* dest, std::size_t size, const char* arg) {
    std::string text = arg ? arg : "";
    util::CutLineEnd(text);
    util::CopyText(dest, size, text);
}

double HeaderNumber(const std::string& header) {
    util::Tokenizer tok;
    if (!tok.Next(header.c_str(), ",\r\n")) return 0.0;
    if (!tok.Next(nullptr, ",\r\n")) return 0.0;
    const double n = util::ParseNumber(tok.Next(nullptr, ",\r\n"));
    return std::isfinite(n) ? n : 0.0;
}

}  // namespace sea

namespace {

constexpr const char* kCampA = "帝國海軍";
constexpr const char* kCampB = "幻軍";

// Reads a file in pieces of at most `LineBytes` bytes, each ending after an LF or at the limit.
class PieceReader {
public:
    explicit PieceReader(std::FILE* file) : file_(file) {}
    ~PieceReader() { Close(); }
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    bool Next(std::string& out) {
        out.clear();
        if (!file_) return false;
        int c;
        while (out.size() < static_cast<std::size_t>(sea::LineBytes) && (c = std::getc(file_)) != EOF) {
            out.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        if (out.empty()) return false;
        // The line is text: a NUL byte ends it.
        const std::size_t nul = out.find('\0');
        if (nul != std::string::npos) out.resize(nul);
        return true;
    }
    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    std::FILE* file_;
};

// Step A: everything a load starts from, in the game's order.
void ResetForLoad(Game& g, bool summary) {
    MissionState& m = g.mission;
    MissionSetup& s = m.setup;
    MissionInfo& info = m.info;
    s.VictoryGauge = s.DefeatGauge = s.CaptureProgress = 0.0;
    g.battle.AnchorsLeft = 1;
    g.battle.SelectedWeapon = 0;
    s.timeLimit = 0;
    s.capture.enabled = 0;
    for (ShipAi& ai : m.ai) {
        ai.slot = -1;
        ai.startDelay = 360;
    }
    // A summary read builds no battle, and a battle paused in the harbor keeps its shells and smoke.
    if (!summary) FreeBattleTables(g);
    util::CopyText(info.campNameA, kCampA);
    util::CopyText(info.campNameB, kCampB);
    util::CopyText(s.campNameA, kCampA);
    util::CopyText(s.campNameB, kCampB);
    info.dayLimitDate[0] = '\0';
    info.modName[0] = '\0';
    info.modMode = 0;
    info.shipType = -1;
    for (WinRow& row : s.winTable) row = WinRow{};
    for (NetSeat& seat : s.seats) {
        seat = NetSeat{};
        util::CopyText(seat.name, "無名");
    }
    s.openingScene[0] = s.playerSunkScene[0] = s.timeLimitScene[0] = s.capture.scene[0] = '\0';
    s.playerSunkRead = 0;
    s.timeLimitPoints = 0.0;
    s.capture.points = 0.0;
    s.fogMode = 0;
    s.fogStart = 0.0f;
    s.fogEnd = g.settings.ViewFar - 100.0f;
    for (int k = 0; k < 3; ++k) {
        s.landDivisions[k] = 2;
        s.landScale[k] = 1.0f;
        s.landPosition[k] = s.landRotation[k] = 0.0f;
    }
    s.landFlag = s.landDrawnLast = s.landPlaced = 0;
    s.pendingBgm = -1;
    s.freeMission = 0;
    info.reward = 10;
    info.sortieCost = 0;
    info.netShipCount = 0;
    info.unused1 = info.unused2 = info.unused3 = 0;
    info.showRoomList = 0;
    info.clearFlag = 0;
    info.cdelList[0] = '\0';
    m.placement = ShipPlacement{};
    if (summary) m.dropsTaken = 0;  // this read's drops fill the table from its first entry
    // The player-loss rule belongs to the mission being loaded, not to the one before it.
    if (!summary && ShipSlots::Valid(g.run.PlayerShipSlot)) g.ships[g.run.PlayerShipSlot].slotRole = 0;
    // So is the camera start: without @SetCam the sortie puts the camera behind the player's ship,
    // not where the mission before this one put it.
    if (!summary) s.cameraSet = 0;
    if (!summary) g.mission.recordsProgress = 1;  // a mission fought for real; trial doors turn it off

    const int first = FirstItem(g.items);
    for (QuickItem& q : m.quickItems) {
        q.item = first;
        q.count = first >= 0 ? CarriedCount(g.items, first) : 0;
    }
}

// Step G, after the file is closed.
void FinishLoad(Game& g, const sea::Load& load) {
    MissionSetup& s = g.mission.setup;
    MissionInfo& info = g.mission.info;
    const BattleShip& player = g.ships[ShipSlots::Valid(g.run.PlayerShipSlot) ? g.run.PlayerShipSlot : 0];
    if (s.playerSunkRead && player.side >= 0 && player.side < SideCount && s.winTable[player.side].sink == 0.0)
        s.winTable[player.side].sink = -100.0;
    if (s.landPlaced == 1) {
        kit::Kit& kit = g.kit;
        kit.SetModelPosition(s.landModel, {s.landPosition[0], s.landPosition[1], s.landPosition[2]});
        kit.SetModelRotation(s.landModel, {s.landRotation[0], s.landRotation[1], s.landRotation[2]});
        kit.SetModelScale(s.landModel, {s.landScale[0], s.landScale[1], s.landScale[2]});
        kit.SetupCollision(s.landModel, s.landDivisions[0], s.landDivisions[1], s.landDivisions[2]);
    }
    if (!load.summary) {
        if (s.pendingBgm >= 0 && s.pendingBgm <= 9) s.bgmIndex = s.pendingBgm;
        sea::ApplyNamePlateMode(g);
    }
    if (load.seatsFilled > 0) {
        ReopenPeerEndpoints(g);
        g.battle.rng.Seed(723);  // every peer draws the same numbers
    } else if (info.reward < 11) {
        info.reward = 10;
        if (!s.freeMission) info.sortieCost = 1;
    }
    const kit::Vec3 centre = g.kit.ScreenToWorld({400.0f, 300.0f, 0.5f});
    s.screenCentre[0] = centre.x;
    s.screenCentre[1] = centre.y;
    s.screenCentre[2] = centre.z;
}

}  // namespace

void LoadSea(Game& g, std::string_view path, int summaryOnly, int ignoreDrops) {
    g.mission.setup.namePlateMode = 0;
    g.mission.setup.capture.contested = 0;
    std::FILE* file = util::IsSafeGamePath(path) ? util::OpenFile(path, "rb") : nullptr;
    if (!file) return;
    PieceReader reader(file);
    sea::Load load{g, summaryOnly != 0, ignoreDrops != 0};
    ResetForLoad(g, load.summary);

    std::string line;
    double n = 0.0;
    if (reader.Next(line)) n = sea::HeaderNumber(line);
    const bool scrambled = n >= sea::ScrambledHeader;
    g.mission.placement.sinkShare = n;

    int keyPosition = 0;
    while (reader.Next(line)) {
        if (g.kit.ProcessMessages() != 0) return;  // the window is closing: no end-of-file steps
        if (scrambled) Descramble(line.data(), keyPosition, line.size());
        util::SpaceEmptyFields(line);
        util::CutLineEnd(line);
        if (line.empty() || line[0] != '@') continue;
        if (load.summary)
            sea::SummaryLine(load, line);
        else
            sea::BattleLine(load, line);
    }
    reader.Close();
    if (!load.summary) sea::DistributeShares(g);
    FinishLoad(g, load);
}

}  // namespace zv
