// The shell camera: after a player's shot it flies the shell ahead of time, and when the shell will
// reach an explosive block it follows the shell in slow motion, lingers on the impact and hands back.
#pragma once

namespace zv {

struct Game;

constexpr int ShellLookAheadFrames = 540;
constexpr int ShellLingerFrames = 60;
constexpr float DepthChargeFollowDepth = -30.0f;  // sinking charges are followed down to here
constexpr float ShellFollowDepth = -60.0f;        // other shells only above this

// What the flight of a shell ahead of time showed.
struct ShellForecast {
    int follow = 0;   // 1: the shell reaches a block with explosive power
    int frames = 0;   // frames flown until the decision
    int ship = -1;    // the ship whose blocks decided, -1 none
    int layer = -1, row = -1, column = -1;  // the deciding block
};

// Flies a copy of shell `index` for up to 540 frames with the computer ships coasting, and tells
// whether it reaches a block with explosive power. Changes nothing in the game (lives beside the live
// flight in shells.cpp, so that both run the same code).
ShellForecast ForecastShell(const Game& g, int index);

// Gunnery's hook for the player's shots: starts the shell camera on shell `index` when the shot is
// worth following (the camera is off and the shell will reach an explosive block).
void StartShellCamera(Game& g, int index);

// The camera's offset from the followed shell: for a torpedo 55 up and 300 ahead, otherwise one of six
// views 300 behind (`pick` 0..5), turned by the shell's yaw.
void ShellCameraOffset(int torpedo, int pick, float yaw, float out[3]);

}  // namespace zv
