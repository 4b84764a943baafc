// The sea file's commands: the summary, the drops, the commands of both modes and the sea's look.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/game.h"
#include "campaign/items.h"
#include "campaign/sea_file.h"
#include "campaign/sea_loader.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zv::sea {

namespace {

// A model named by the file; an unsafe or missing one leaves no model.
int LoadNamedModel(Game& g, const char* file) {
    // The null test comes first because a string_view must not be built from a null pointer.
    if (!file || !util::IsSafeGamePath(file)) return kit::kInvalid;
    return g.kit.LoadModel(file);
}

void Release(Game& g, int& model) {
    if (model != kit::kInvalid) g.kit.DeleteModel(model);
    // Forgetting the handle makes a second release do nothing and keeps a deleted model from being
    // used.
    model = kit::kInvalid;
}

void ReadThree(Args& a, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a.Float();
}

// @Reward,money,marker
void Reward(MissionState& m, Args a) {
    m.info.reward = a.Int();
    // A tenth of the reward, rounded towards zero: 1255 costs 125. The marker -1 then overrides
    // this with a free sortie.
    m.info.sortieCost = m.info.reward / 10;
    if (a.Int() == -1) {
        m.info.sortieCost = 0;
        m.setup.freeMission = 1;
    }
}

void SummaryCommands(Load& load, const std::string& line) {
    MissionInfo& info = load.g.mission.info;
    // The tests are not chained with else, so a match does not stop the later ones.
    if (Has(line, "@SeaLavel")) info.seaLevel = Args(line).Int();
    if (Has(line, "@NextSeaLavel")) {
        const int level = Args(line).Int();
        // 9997 is kept, while 9998 and everything above it become 9998.
        info.nextSeaLevel = level > 9997 ? 9998 : level;
    }
    if (Has(line, "@Reward")) Reward(load.g.mission, Args(line));
    if (Has(line, "@Title")) {
        Args a(line);
        // Without a text argument the title keeps its earlier value.
        if (const char* text = a.Text()) CopyArg(info.title, text);
    }
    if (Has(line, "@Overview")) {
        Args a(line);
        if (const char* text = a.Text()) CopyArg(info.overview, text);
    }
    if (Has(line, "@ShowRoomList")) info.showRoomList = 1;
    if (Has(line, "@CDelList")) CopyArg(info.cdelList, FirstArg(line).c_str());
    if (Has(line, "@SetDayTimeLimit")) {
        Args a(line);
        CopyArg(info.dayLimitDate, a.Text());
        info.dayLimitValue = a.Int();
    }
}

// Step D: one @SetDropItem line fills the next uncommitted drop.
void DropItem(Game& g, const std::string& line) {
    MissionState& m = g.mission;
    // `dropsTaken` is the index of the next free slot; once the table is full, further lines are
    // ignored.
    if (m.dropsTaken < 0 || m.dropsTaken >= DropSlots) return;
    Args a(line);
    const char* name = a.Text();
    const int item = name ? FindItem(g.items, name) : -1;
    // An unknown item uses up no slot.
    if (item < 0) return;
    DropEntry& d = m.drops[m.dropsTaken];
    d.itemIndex = item;
    util::CopyText(d.itemName, g.items.defs[static_cast<std::size_t>(item)].itemName);
    const int maximum = a.Int();
    d.count = maximum;
    if (maximum < 1) return;  // not committed: the next line overwrites it
    const int minimum = a.Int();
    int percent = a.Int();
    if (percent < 1) percent = 0;
    if (percent > 99) percent = 100;
    d.percent = percent;
    const int draw = g.kit.Random(10000);
    // With 30 percent, draws up to 3000 keep the drop. A larger draw still takes the slot, but
    // with item 0 and count 0.
    if (percent * 100 < draw) {
        d.itemIndex = 0;
        d.count = 0;
    } else {
        // In 64 bits, because the difference of two ints may not fit an int. For maximum 5 and
        // minimum 2 the count is 2 plus Random(3); with a minimum of 8 and a maximum of 3 there is
        // no draw and the count is 8.
        const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
        std::int64_t count = minimum;
        if (span >= 1) count += g.kit.Random(span > INT_MAX ? INT_MAX : static_cast<int>(span));
        if (count < 1)
            d.itemIndex = -1;
        else
            d.count = static_cast<int>(count);
    }
    ++m.dropsTaken;
}

// Step E's fog commands and the models of the sky, the water and the land.
bool LookCommands(Load& load, const std::string& line) {
    // A single chain, so the first matching command wins. The result tells BattleLine whether the
    // line was used.
    Game& g = load.g;
    MissionSetup& s = g.mission.setup;
    if (Has(line, "@SeaFogColor")) {
        Args a(line);
        for (int& c : s.fogColour) {
            const int v = a.Int();
            // Each part is limited to 0..255, so -5 becomes 0 and 300 becomes 255.
            c = v < 0 ? 0 : v > 255 ? 255 : v;
        }
        g.kit.SetFogColour(s.fogColour[0], s.fogColour[1], s.fogColour[2]);
    } else if (Has(line, "@SeaSetFogStartEndRewite") || Has(line, "@SeaSetFogStartEndSacle")) {
        Args a(line);
        s.fogMode = Has(line, "@SeaSetFogStartEndRewite") ? 1 : 2;
        s.fogStart = a.Float();
        s.fogEnd = a.Float();
    } else if (Has(line, "@SeaRealTime")) {
        ApplyRealTime(g);
    } else if (Has(line, "@SeaSkyModel")) {
        // The old model is released before the new one is loaded, so a repeated command does not
        // pile up models. A file that is refused therefore leaves no sky.
        Release(g, s.skyModel);
        s.skyModel = LoadNamedModel(g, FirstArg(line).c_str());
    } else if (Has(line, "@SeaWaterModel")) {
        Release(g, s.waterModel);
        s.waterModel = LoadNamedModel(g, FirstArg(line).c_str());
    } else if (Has(line, "@SeaLandModel")) {
        Release(g, s.landModel);
        Args a(line);
        s.landModel = LoadNamedModel(g, a.Text());
        for (int& d : s.landDivisions) {
            d = a.Int();
            // 3 is kept, while anything smaller becomes 4.
            if (d < 3) d = 4;
        }
        s.landFlag = a.Int() == 1 ? 1 : 0;
        s.landDrawnLast = a.Int();
    } else if (Has(line, "@SeaLandDel")) {
        Release(g, s.landModel);
    } else if (Has(line, "@SeaLandSize") || Has(line, "@SeaLandPos") || Has(line, "@SeaLandRot")) {
        Args a(line);
        float v[3];
        ReadThree(a, v);
        float* to = Has(line, "@SeaLandSize") ? s.landScale : Has(line, "@SeaLandPos") ? s.landPosition : s.landRotation;
        // Just the rotation is given in degrees, so 180 is stored as about 3.14. Size and position
        // pass through unchanged.
        const float factor = to == s.landRotation ? DegreesToRadians : 1.0f;
        for (int k = 0; k < 3; ++k) to[k] = v[k] * factor;
        s.landPlaced = 1;
    } else if (Has(line, "@SeaTime")) {
        ApplySeaTime(g, Args(line).Int());
    } else if (Has(line, "@SeaOPAdv")) {
        CopyArg(s.openingScene, FirstArg(line).c_str());
    } else {
        return false;
    }
    return true;
}

// @SetSeaWinCost,kind,side,threshold,file
void WinCost(MissionSetup& s, const std::string& line) {
    Args a(line);
    const char* kindText = a.Text();
    const std::string_view kind = kindText ? kindText : "";
    int column = -1;
    // A text that names both kinds counts as the first, the disable column. One that names neither
    // leaves the table alone.
    if (Has(kind, "撃破"))
        column = 1;
    else if (Has(kind, "沈没"))
        column = 0;
    if (column < 0) return;
    const int side = a.Int();
    // Tested before `side` indexes the table; a line with a bad side is dropped whole.
    if (side < 0 || side >= SideCount) return;
    WinRow& row = s.winTable[side];
    const double threshold = a.Real();
    const char* file = a.Text();
    if (column == 0) {
        row.sink = threshold;
        CopyArg(row.sinkScene, file);
    } else {
        row.disable = threshold;
        CopyArg(row.disableScene, file);
    }
}

// @SeaSetTGPos,side,x,y,z,radius,points,file,contested,file2
void CapturePointLine(CapturePoint& c, const std::string& line) {
    Args a(line);
    c.enabled = 1;
    const int side = a.Int();
    // Unlike in WinCost, a side out of range does not drop the line but becomes side 0.
    c.side = side >= 0 && side < SideCount ? side : 0;
    ReadThree(a, c.position);
    c.radius = a.Float();
    c.points = a.Real();
    CopyArg(c.scene, a.Text());
    c.contested = a.Int();
    const char* contestedScene = a.Text();
    // With `contested` at 0 the second scene is ignored and an earlier one stays.
    if (c.contested != 0) CopyArg(c.contestedScene, contestedScene);
}

// The outcome commands of table 3 (first match).
bool OutcomeCommands(Load& load, const std::string& line) {
    Game& g = load.g;
    MissionSetup& s = g.mission.setup;
    if (Has(line, "@SetSeaWinCost")) {
        WinCost(s, line);
    } else if (Has(line, "@SetSeaImpossibleAdv")) {
        CopyArg(s.impossibleScene, FirstArg(line).c_str());
    } else if (Has(line, "@SetSeaPCDSAdv")) {
        CopyArg(s.playerSunkScene, FirstArg(line).c_str());
        s.playerSunkRead = 1;
        // The role goes to the player's ship, and only if its slot is valid, since the slot is
        // used as an index.
        if (ShipSlots::Valid(g.run.PlayerShipSlot)) g.ships[g.run.PlayerShipSlot].slotRole = 1;
    } else if (Has(line, "@SeaSetTimeLimit")) {
        Args a(line);
        // 60 frames for each unit of the argument, multiplied in 64 bits: 40000000 would give
        // 2400000000 and is cut to INT_MAX.
        const std::int64_t frames = static_cast<std::int64_t>(a.Int()) * 60;
        s.timeLimit = frames > INT_MAX ? INT_MAX : frames < INT_MIN ? INT_MIN : static_cast<int>(frames);
        s.timeLimitPoints = a.Real();
        CopyArg(s.timeLimitScene, a.Text());
    } else if (Has(line, "@SeaSetTGPos")) {
        CapturePointLine(s.capture, line);
    } else {
        return false;
    }
    return true;
}

// @SetCam,x,y,z,yaw,pitch
void Camera(MissionSetup& s, const std::string& line) {
    Args a(line);
    ReadThree(a, s.cameraPosition);
    // The angles are given in degrees and stored in radians: 90 becomes about 1.57.
    s.cameraYaw = a.Float() * DegreesToRadians;
    s.cameraPitch = a.Float() * DegreesToRadians;
    s.cameraSet = 1;
}

}  // namespace

void SummaryLine(Load& load, const std::string& line) {
    // SummaryCommands does not report a match, so a line it has used still goes through the tests
    // below.
    SummaryCommands(load, line);
    if (Has(line, "@ClerFlag")) {
        load.g.mission.info.clearFlag = Args(line).Int();
    } else if (Has(line, "@SetDropItem")) {
        // With `ignoreDrops` set the line is still used up here and does not reach CommonLine.
        if (!load.ignoreDrops) DropItem(load.g, line);
    } else {
        CommonLine(load, line);
    }
}

void BattleLine(Load& load, const std::string& line) {
    // Remembers whether any group below used the line. The camera and outcome tests run even after
    // an earlier match; CommonLine gets the line only when none of them matched.
    bool matched = false;
    if (Has(line, "@BiginShip16")) {
        BeginShip(load, false);
        matched = true;
    }
    if (Has(line, "@BiginShipPC16")) {
        BeginShip(load, true);
        matched = true;
    }
    if (Has(line, "@SkipShip16")) {
        SkipShip(load);
        matched = true;
    } else if (Has(line, "@SeaSetBGM")) {
        // Only noted here; this line does not start the music.
        load.g.mission.setup.pendingBgm = Args(line).Int();
        matched = true;
    } else if (LookCommands(load, line)) {
        matched = true;
    }
    if (Has(line, "@SetCam")) {
        Camera(load.g.mission.setup, line);
        matched = true;
    }
    if (OutcomeCommands(load, line)) matched = true;
    if (!matched) CommonLine(load, line);
}

void CommonLine(Load& load, const std::string& line) {
    MissionState& m = load.g.mission;
    // Counting does not use up the line: it still passes through the chain below and can reach
    // ShipBlockLine.
    if (Has(line, "@NetShip16")) ++m.info.netShipCount;
    if (Has(line, "@CampNameA")) {
        Args a(line);
        const char* text = a.Text();
        // A command without a name sets the default camp name instead of leaving the field as it
        // was.
        CopyArg(m.info.campNameA, text ? text : "帝國海軍");
    } else if (Has(line, "@CampNameB")) {
        Args a(line);
        const char* text = a.Text();
        CopyArg(m.info.campNameB, text ? text : "幻軍");
    } else if (Has(line, "@ShowShipName")) {
        m.setup.namePlateMode = Args(line).Int();
    } else if (Has(line, "@ShipType")) {
        Args a(line);
        const char* kind = a.Text();
        // -1 marks a line that names no type.
        m.info.shipType = kind ? util::ParseInt(kind) : -1;
    } else if (Has(line, "@SeaUseModName")) {
        Args a(line);
        CopyArg(m.info.modName, a.Text());
        m.info.modMode = a.Int();
    } else if (!load.summary && m.ShipCount >= 0 && m.ShipCount < ShipSlotTotal) {
        // Lines no command claimed belong to the current ship's block. They are read outside the
        // summary pass and while `ShipCount` is a valid slot; otherwise they are dropped.
        ShipBlockLine(load, line);
    }
}

}  // namespace zv::sea
