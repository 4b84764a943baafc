// The loaded mission: its summary for the mission list, the rolled drops, the battle settings of
// the sea, the computer-ship records and the loader's working values. One run-wide record.
#pragma once

#include <cstdint>
#include <memory>

#include "ship/battle_ship.h"

namespace zv {

struct Game;

constexpr int DropSlots = 5;
constexpr int NetSeatCount = 6;
constexpr int SideCount = 41;      // sides 0..40
constexpr int PathCapacity = 260;  // 259 characters + NUL

// The summary of one mission; the mission list copies it whole.
struct MissionInfo {
    int modMode = 0;
    int reward = 10;
    int sortieCost = 0;
    int seaLevel = 0;
    int nextSeaLevel = 0;
    int unused1 = 0, unused2 = 0;
    int netShipCount = 0;
    int unused3 = 0;
    char title[128] = "";
    char unusedText[128] = "";
    char path[PathCapacity] = "";
    char overview[512] = "";
    char modName[PathCapacity] = "";
    int showRoomList = 0;
    char campNameA[32] = "";
    char campNameB[32] = "";
    char cdelList[PathCapacity] = "";
    int shipType = -1;
    char dayLimitDate[16] = "";
    int dayLimitValue = 0;
    int clearFlag = 0;
};

struct DropEntry {
    char itemName[64] = "";
    int itemIndex = -1;
    int percent = 0;
    int count = 0;
};

// Per side: the sink and disable values and their scenes (the third scene is never set by a file).
struct WinRow {
    double sink = 0.0;
    double disable = 0.0;
    char sinkScene[PathCapacity] = "";
    char disableScene[PathCapacity] = "";
    char thirdScene[PathCapacity] = "";
};

struct CapturePoint {
    int enabled = 0;
    int side = 0;
    float position[3] = {};
    float radius = 0.0f;
    double points = 0.0;
    char scene[PathCapacity] = "";
    int contested = 0;
    char contestedScene[PathCapacity] = "";
};

struct NetSeat {
    int slot = -1;
    int second = 0;
    char name[32] = "";
};

// The sea's look and the battle's settings and running outcome values.
struct MissionSetup {
    int bgmIndex = -1;          // music track of the battle; -1 leaves the music as it is
    int pendingBgm = -1;        // @SeaSetBGM remembered until the end of the file
    int fogMode = 0;            // 0 the settings' fog, 1 absolute range, 2 scaled by the draw distance
    float fogStart = 0.0f, fogEnd = 0.0f;
    int fogColour[3] = {255, 255, 255};
    int skyModel = -1, waterModel = -1, landModel = -1;
    int landDivisions[3] = {2, 2, 2};
    int landFlag = 0;           // 1: ships do not run aground on the land
    int landDrawnLast = 0;      // 0: land, then water; otherwise water, then land
    float landScale[3] = {1, 1, 1};
    float landPosition[3] = {};
    float landRotation[3] = {};
    int landPlaced = 0;
    char openingScene[PathCapacity] = "";
    float cameraPosition[3] = {};
    float cameraYaw = 0.0f, cameraPitch = 0.0f;
    int cameraSet = 0;          // @SetCam was read
    WinRow winTable[SideCount];
    char impossibleScene[PathCapacity] = "";
    char playerSunkScene[PathCapacity] = "";
    int playerSunkRead = 0;     // @SetSeaPCDSAdv was read
    int timeLimit = 0;          // frames
    double timeLimitPoints = 0.0;
    char timeLimitScene[PathCapacity] = "";
    CapturePoint capture;
    int namePlateMode = 0;
    double VictoryGauge = 0.0, DefeatGauge = 0.0, CaptureProgress = 0.0;
    NetSeat seats[NetSeatCount];
    char campNameA[32] = "";    // the battle's display copies
    char campNameB[32] = "";
    float screenCentre[3] = {}; // the world point under the screen centre after loading
    int freeMission = 0;        // @Reward marked the mission free
};

// One computer-ship record (slot -1: none).
struct ShipAi {
    int slot = -1;
    int weapon = 0;
    int aimLayer = -1, aimRow = 0, aimColumn = 0;
    int action = 0;
    int verticalAction = 0;
    int actionTimer = 0;
    int avoidCounter = 0;
    int verticalTimer = 0;
    int startDelay = 360;
    int target = -1;
    int steerTarget = -1;
    int gunLayer = 0, gunRow = 0, gunColumn = 0;
    int behaviour = 0;
    float behaviourParam = 0.0f;
};

// Clears the working fields of a record (the @SetAI and @NetShip16 rule): everything but slot,
// startDelay, behaviour and behaviourParam becomes 0.
void ClearAiWork(ShipAi& ai);

// The loader's values carried from one ship block to the next.
struct ShipPlacement {
    char loadPath[256] = "";
    char authorTag[64] = "";
    int side = 0;
    double sinkShare = 0.0;
    double disableShare = 0.0;
    double captureRate = 0.0;
    float position[3] = {};
    float rotation[3] = {};
    float pivot = 0.0f;
    char name[32] = "";
    int nameMark = 0;
};

// The second quick-use item slots the battle offers (item index and how many the player carries).
struct QuickItem {
    int item = -1;
    int count = 0;
};

struct MissionState {
    MissionState() : initial(std::make_unique<BattleShip[]>(ShipSlotTotal)) {}

    MissionInfo info;
    DropEntry drops[DropSlots];
    int dropsTaken = 0;
    MissionSetup setup;
    ShipAi ai[ShipSlotTotal];
    int ShipCount = 0;
    ShipPlacement placement;
    QuickItem quickItems[2];
    // 1: a won battle advances the campaign (level, delete-on-clear path, clear count). Every battle
    // load sets it; the simulator and the ZV_START_MISSION trial clear it so that balancing runs and
    // trials leave the game folder and the campaign as they found them.
    int recordsProgress = 1;
    // Each placed ship as it stood when placed (restored by items).
    std::unique_ptr<BattleShip[]> initial;
};

// Empties the five drops (names empty, counts 0, indices -1, percents 0); the mission list does it
// before each summary read.
void ClearDrops(MissionState& m);

// Frees the battle's projectile, effect and smoke-emitter tables with their model and sound handles
// (a sea load starts with it).
void FreeBattleTables(Game& g);
// Closes and reopens the two UDP endpoints of the peer protocol and clears its six per-seat
// sequence counters (a network sea load ends with it). The peer protocol is not built yet, so this
// does nothing for now.
void ReopenPeerEndpoints(Game& g);

}  // namespace zv
