// Gunnery and projectiles: reload and bursts, the player's aim and trigger, firing every weapon type,
// shell flight with drag and gravity, water, land and ship hits, the penetration walk and deflection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zv {

struct Game;

constexpr int ShellSlotCount = 100;
constexpr int ShellLifetime = 1800;
constexpr float MuzzleGuardDistance = 99.0f;
constexpr float ShellHitRadius = 30.0f;     // sphere around a block that a shell's segment must touch
constexpr float ShellShipRange = 960.0f;    // nearest ship centre must be closer than this
constexpr int ComputerNoShake = -900;       // computer behaviour whose ship never shakes or is pushed

struct Shell {
    float velocity[3] = {};   // x, z horizontal; y is the downward speed (positive = falling)
    float position[3] = {};
    float start[3] = {};
    int muzzleGuard = 0;      // 1 until the shell is more than 99 units from start
    std::int16_t penetration = 0;
    std::int16_t lifetime = 0;
    std::int16_t inUse = 0;   // the slot holds a shell model
    float yaw = 0.0f;
    int kind = 0;             // the cannon's weapon type
    int model = -1;
    float charge = 0.0f;
    int impactSound = -1;
    int impactPlayed = 0;
    // The mount the impact sound belongs to (ship, weapon, barrel). A destroyed turret's sounds are
    // freed and their handles reused, so the shell plays the sound only while that mount holds it.
    std::int16_t soundShip = -1, soundWeapon = -1, soundBarrel = -1;
    std::int16_t owner = -1;  // ship slot this shell cannot hit; -1 none
    float speed = 0.0f;
    float gravity = 0.0f;
    float drag = 0.0f;
    int splashed = 0;         // sinking charges: touched the water once
};

// Effects and moving parts that belong to other parts of the battle; gunnery calls them by name.
// Effects: 0 and 1 the two water effects, 2 an explosion, 4 and 6 muzzle and hit flashes.
struct GunneryHooks {
    std::function<void(Game&, int effect, const float at[3])> effect;
    std::function<void(Game&, const float at[3], const float velocity[3])> smoke;
    // The ship's moving-part motion (forward 0 from step 0, or backward 1 from `step`).
    std::function<void(Game&, int slot, int backward, int step)> startMechanism;
    // The shell camera's start on a player's shell (it decides whether the shot is worth following).
    std::function<void(Game&, int shell)> startShellCamera;
    // A player's single shot (weapon, A, B) and a salvo (A, B, digits) for the peers.
    std::function<void(Game&, int weapon, float a, float b)> sendShot;
    std::function<void(Game&, float a, float b, long long digits)> sendSalvo;
};

// What gunnery keeps through a battle: the shells, the next shot's dispersion, the burst owners and
// the player's aim.
struct Gunnery {
    Shell shells[ShellSlotCount];
    float dispersion[3] = {};
    int burstOwner[41][11] = {};
    float playerYaw[11] = {};   // psi of each weapon of the player's ship
    float playerPitch[11] = {}; // theta, positive downward
    float aimPoint[3] = {};
    GunneryHooks hooks;
};

// The gunnery record of a game.
Gunnery& GunneryOf(Game& g);
// Frees every shell model and clears the shells and counters (a new battle); the hooks stay.
void ResetGunnery(Game& g);
// Frees the shell models and clears the record, hooks included (a game that ends).
void ReleaseGunnery(Game& g);

// Draws the dispersion of the next shot from the world's generator (z, y, x) for `spread`.
void DrawDispersion(Game& g, float spread);

// Reload and burst counters of every mount of ship `slot`; fires the burst's further barrels.
void StepWeapons(Game& g, int slot);

// Fires one barrel of weapon `weapon` of ship `slot`. With A = -(psi + pi/2) and B = -theta the
// shell leaves along yaw psi (forward (sin psi, cos psi)) and pitch theta (positive downward).
// The dispersion set by DrawDispersion just before is added.
void FireWeapon(Game& g, int slot, float a, float b, int weapon, int turretModel, int owner);

// Moves every active shell and resolves its hits.
void StepShells(Game& g);
// Ends a shell: frees its model; a shell camera following it goes back to the saved view.
void RemoveShell(Game& g, int index);
// Draws the shells' model copies.
void DrawShells(Game& g);

// The player's weapons: the wheel (positive = forward = the previous weapon, no wrap), the aim of the
// turrets at the crosshair and the trigger. Camera mode 2 only; the battle loop calls PlayerGunnery.
void SelectWeaponByWheel(Game& g, int wheel);
void AimPlayerWeapons(Game& g);
void FirePlayer(Game& g);
void PlayerGunnery(Game& g);
// Aims weapon `weapon` of ship `slot` at world point `target`: psi and theta (positive downward).
void AimAngles(const Game& g, int slot, int weapon, const float target[3], float& psi, float& theta);

// Whether the line from one of the player's weapon's muzzles to the aim point crosses the ship's own
// blocks (other than the weapon's block at layer, row, column). The battle's MuzzleBlocked answers this.
int MuzzleLineBlocked(Game& g, int weapon, int layer, int row, int column);

}  // namespace zv
