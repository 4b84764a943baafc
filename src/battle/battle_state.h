// The battle's own values: modes, the player's drive counters, the camera, messages, the outcome
// and the report, and the world's random generator. Reset at every sortie.
#pragma once

#include <cstdint>

#include "util/random.h"

namespace zv {

constexpr int MessageSlotCount = 3;

struct MessageSlot {
    int image = -1;       // 256 x 128 rendered message
    int priority = -1;
    int framesLeft = 0;
    int replaceable = 0;
};

struct ReportCounts {
    int sortiedA = 0;  // ships of the player's side that sortied
    int lostA = 0;
    int metB = 0;      // ships of the other sides met
    int sunkB = 0;
    char campNameA[32] = "";
    char campNameB[32] = "";
};

// The counts the report sheets show. Ships run as one formation count once when the battle opens
// but each when lost, so a camp shows at least as many ships as it lost and never a negative
// remainder.
inline int ShownSortiedA(const ReportCounts& r) { return r.sortiedA > r.lostA ? r.sortiedA : r.lostA; }
inline int ShownMetB(const ReportCounts& r) { return r.metB > r.sunkB ? r.metB : r.sunkB; }

// The battle camera: a first-person eye with mouse look.
struct BattleCamera {
    float eye[3] = {0.0f, 120.0f, -200.0f};
    float lookAt[3] = {};
    float yaw = 0.0f;          // radians
    float pitch = 0.0f;        // radians, positive looks down
    float previousEye[3] = {};
    float fallSpeed = 0.0f;    // walking camera
    int walkShip = -1;
    int walkLayer = -1, walkRow = 0, walkColumn = 0;
    float walkBlockPosition[3] = {};  // world position of the block stood on, last frame
    float walkShipHeading = 0.0f;     // heading of that ship, last frame
    float modeTwoOffset[3] = {};      // eye minus the player's ship position when mode 2 began
    // Shell camera (filled by gunnery). It follows shell `shellSlot` while that shell flies and keeps
    // its own copy of it, so that the slot is free again once the shell has stopped (the camera
    // never decides which slot the next shell takes).
    int shellSlot = -1;
    float shellPosition[3] = {};
    float shellVelocity[3] = {};
    float shellGravity = 0.0f;
    float shellYaw = 0.0f;
    float shellOffset[3] = {};
    float savedEye[3] = {};
    float savedYaw = 0.0f;
    int lingerFrames = 0;
};

// The player's drive counters for one battle.
struct DriveState {
    int forwardLevel = 0;   // 0..401
    int reverseLevel = 0;
    int previousKey = 0;    // 0 none, 1 W, 2 S
    int anchorTurn = 0;     // 1 while the anchor turn runs
};

struct BattleState {
    int CameraMode = 2;
    int SelectedWeapon = 0;
    int SelectedCell[3] = {-1, 0, 0};
    int SalvoMode = 0;
    int FocusTarget = -1;
    int FocusOrdered = 0;
    int AnchorsLeft = 1;
    int AnchorTimer = 0;
    int RightHeld = 0;
    int TargetUnderCrosshair = -1;
    int MenuOpen = 0;
    int EndCountdown = 0;
    int Result = 0;          // 0 undecided, 1 failed, 2 complete
    int ResultLocked = 0;
    int ResultImage = -1;
    int ResultBannerTimer = 0;
    int ShowResultScreen = 0;
    int ShellCam = 0;
    int ShellCamCycle = 0;
    int FrameSkipPhase = 0;
    int AverageFrameTime = 0;  // ms
    int frameTimes[60] = {};
    int frameTimeCount = 0;
    int LabelY = 0;
    int labelImage = -1;
    float SkyAngle = 0.0f;     // degrees
    ReportCounts Report;
    char EndScene[260] = "";
    int ended = 0;             // the battle has ended; EndCountdown runs
    std::uint64_t frame = 0;   // world frames since the battle began
    // 1: the world step's searches look at every cell, as they first did, instead of at the sets and
    // line boxes the ships keep. The same battle either way; the benchmarks compare the two.
    int plainSearches = 0;
    std::uint64_t worldDigest = 0;  // running hash of the world, folded in after every world step
    int sunkCounted[41] = {};  // the ship now in the slot is counted towards its side's sink sum
    double sunkShareOfSide[41] = {};  // per side: the sink shares of its counted ships
    int sunkFirstSlot[41] = {};       // per side: 1 + the lowest slot of its counted ships, 0 none
    int sunkSideDone[41] = {}; // sides whose sink value was applied
    int disableSideDone[41] = {};
    int fixedElevation = 0;    // the selected weapon fires at a fixed elevation
    float reloadBarScale = 0.0f;

    BattleCamera camera;
    DriveState drive;
    MessageSlot messages[MessageSlotCount];
    int messagesPosted = 0;     // messages accepted into a slot this battle
    char lastMessage[256] = ""; // the last accepted message (CP932), for tests and logs
    // The world's random numbers: computer ships, dispersion, shakes. The same seed and input give
    // the same battle; network battles seed it with 723.
    util::Rng rng{1};
    // Drawing's own random numbers, so that drawing never disturbs the world.
    util::Rng cosmetic{7};
};

}  // namespace zv
