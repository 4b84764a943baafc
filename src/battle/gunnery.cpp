// Weapons: dispersion, reload and bursts, and firing one barrel of every weapon type (shells,
// torpedoes, sinking charges, launched craft and the transformation), with recoil and sounds.
#include "battle/gunnery.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/battle_sound.h"
#include "battle/block_pose.h"
#include "battle/motion.h"
#include "ship/assembly.h"

namespace zv {
namespace {

// Fires weapons and keeps their reload and burst timing. FireWeapon starts a burst and sends off
// its first barrel; StepWeapons, run per ship and step, counts the timers down and calls
// FireWeapon again for the remaining barrels with the stored aim and owner. FireWeapon reserves a
// shell slot, then hands over to LaunchCraft, Transform or LaunchShell by weapon type. The shells,
// the last drawn dispersion, the burst owners and the hooks to other systems sit in the shared
// Gunnery state, so dispersion must be drawn before a shot.
bool Usable(const BattleShip& s, int weapon) { return s.weaponLayer[weapon] >= 0; }

int Behaviour(const Game& g, int slot) { return ShipSlots::Valid(slot) ? g.mission.ai[slot].behaviour : 0; }

// A table number taken as a whole number: truncated and held inside int's range (NaN gives 0).
int WholeNumber(double v) {
    // NaN and out-of-range values are dealt with before the cast, which is undefined for them. 2.9
    // gives 2 and -2.9 gives -2.
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

void Effect(Game& g, int effect, const float at[3]) {
    // The hook may be unset; the shot then goes on without its effect.
    Gunnery& gun = GunneryOf(g);
    if (gun.hooks.effect) gun.hooks.effect(g, effect, at);
}

// Type -5: the carried ship takes the first dead slot and leaves the deck.
void LaunchCraft(Game& g, int slot, int weapon) {
    BattleShip& s = g.ships[slot];
    WeaponMount& m = s.mounts[weapon];
    // For this weapon type the definition's fields carry other meanings: Penetration is the index
    // into the carried ships, MuzzleSpeed the craft's behaviour and Charge that behaviour's
    // parameter.
    const int source = m.def.Penetration;
    if (source < 0 || source >= static_cast<int>(g.ships.carried.size())) return;
    int target = -1;
    for (int i = 0; i < ShipSlotTotal && target < 0; ++i)
        if (i != g.run.PlayerShipSlot && i != slot && g.ships[i].weight <= 0.0f) target = i;
    if (target < 0) return;
    // Read now, because the mount's layer is overwritten below and is still needed to clear the
    // deck cell.
    const int layer = s.weaponLayer[weapon], row = s.weaponRow[weapon], column = s.weaponColumn[weapon];
    float at[3];
    CellWorldPosition(g, slot, layer, row, column, at);
    BuildFromCatalogue(g, target, source);
    BattleShip& craft = g.ships[target];
    ShipAi& ai = g.mission.ai[target];
    ClearAiWork(ai);
    ai.slot = target;
    ai.startDelay = 0;  // a launched craft acts at once
    ai.behaviour = WholeNumber(m.def.MuzzleSpeed);
    ai.behaviourParam = m.def.Charge;
    // The slot's earlier ship stays counted where it sank; the craft starts clean, with no part in
    // the sea file's sink, disable and capture rules.
    craft.sinkShare = craft.disableShare = craft.captureRate = 0.0;
    g.battle.sunkCounted[target] = 0;
    for (int k = 0; k < 3; ++k) {
        craft.position[k] = craft.previousPosition[k] = craft.spawnPosition[k] = at[k];
        craft.rotation[k] = craft.previousRotation[k] = 0.0f;
        craft.velocity[k] = craft.thrust[k] = 0.0f;
    }
    craft.side = s.side;
    craft.slotRole = -3;
    // Turning the blocks to the launcher's heading also turns the centre.
    TurnShip(g, target, s.rotation[1]);
    craft.rotation[0] = craft.previousRotation[0] = craft.spawnRotation[0] = s.rotation[0];
    craft.rotation[2] = craft.previousRotation[2] = craft.spawnRotation[2] = s.rotation[2];
    // Taken after TurnShip, so that the previous and spawn headings match the one the craft really
    // has.
    craft.previousRotation[1] = craft.spawnRotation[1] = craft.rotation[1];
    // A negative layer makes Usable false: the mount's reload stops and StepWeapons fires nothing
    // more from it.
    s.weaponLayer[weapon] = -2;
    if (layer >= 0) s.cells[layer][row][column].present = 0;
    StartShipSounds(g, target);
}

// Type -6: runs the ship's moving-part motion forward or back.
void Transform(Game& g, int slot, const WeaponMount& m) {
    BattleShip& s = g.ships[slot];
    // A motion still running is left to finish; the order is dropped, not queued.
    if (s.mechanism.framesLeft > 0) return;
    Gunnery& gun = GunneryOf(g);
    if (m.def.MuzzleSpeed > 0.0f) {
        if (gun.hooks.startMechanism) gun.hooks.startMechanism(g, slot, 0, 0);
        s.mechanism.step = 0;
        s.mechanism.direction = 0;
    } else {
        // Goes one step back but not below 0: 3 becomes 2, while 1 and 0 both give 0. The hook
        // gets the new step.
        s.mechanism.step = static_cast<std::int16_t>(s.mechanism.step - 1 < 1 ? 0 : s.mechanism.step - 1);
        if (gun.hooks.startMechanism) gun.hooks.startMechanism(g, slot, 1, s.mechanism.step);
        s.mechanism.direction = 1;
    }
}

// Finds a slot whose shell has run out its lifetime. Spent shells may still hold their model,
// which is deleted here before the slot is handed on; -1 means that every slot is in flight.
int FreeShellSlot(Game& g) {
    Gunnery& gun = GunneryOf(g);
    for (int i = 0; i < ShellSlotCount; ++i) {
        Shell& sh = gun.shells[i];
        if (sh.lifetime >= 1) continue;
        if (sh.inUse) {
            g.kit.DeleteModel(sh.model);
            sh.model = -1;
            sh.inUse = 0;
        }
        return i;
    }
    return -1;
}

// Steps 7 to 15 of a shot: the shell leaves barrel `barrel`.
void LaunchShell(Game& g, int slot, int weapon, int index, float a, float b, int owner, int turretModel) {
    BattleShip& s = g.ships[slot];
    WeaponMount& m = s.mounts[weapon];
    Gunnery& gun = GunneryOf(g);
    Shell& sh = gun.shells[index];
    const int barrels = std::abs(static_cast<int>(m.def.Barrels));
    // burstLeft still counts the barrel being fired: with 3 barrels it runs 3, 2, 1 and picks
    // barrels 0, 1, 2. Anything outside the arrays falls back to barrel 0.
    int barrel = barrels - m.burstLeft;
    if (barrel < 0 || barrel >= MaxBarrels) barrel = 0;
    // The muzzle as the world has it (position, turn, recoil), not as the last drawn frame left it.
    kit::Vec3 from;
    if (turretModel == m.model) {
        // MuzzlePoint works for the mount's own model; for another turret model the muzzle frame
        // is read from that model, or its position if the frame is absent.
        from = MuzzlePoint(g, slot, weapon, barrel);
    } else {
        from = m.muzzleFrames[barrel] >= 0 ? g.kit.FramePosition(turretModel, m.muzzleFrames[barrel])
                                           : g.kit.ModelPosition(turretModel);
    }
    const bool player = slot == g.run.PlayerShipSlot;
    sh.model = m.def.ShellModel >= 0 ? g.kit.DuplicateModel(m.def.ShellModel) : -1;
    sh.kind = m.def.WeaponType;
    sh.charge = m.def.Charge;
    sh.penetration = m.def.Penetration;
    sh.speed = m.def.MuzzleSpeed;
    sh.gravity = m.def.ShellFactor;
    sh.drag = m.def.ShellDrag;
    sh.position[0] = sh.start[0] = from.x;
    sh.position[1] = sh.start[1] = from.y;
    sh.position[2] = sh.start[2] = from.z;
    sh.muzzleGuard = 1;
    sh.yaw = -a;
    sh.splashed = 0;
    sh.impactPlayed = 0;
    sh.owner = static_cast<std::int16_t>(player && g.battle.SalvoMode ? slot : owner);
    const float* d = gun.dispersion;
    // Yaw `a` splits the speed between x and z, and pitch `b` gives the height alone without
    // shortening the other two. With speed 10, both angles 0 and no dispersion the shell flies at
    // (-10, 0, 0).
    sh.velocity[0] = -sh.speed * std::cos(a) + d[0];
    sh.velocity[1] = -sh.speed * std::sin(b) + d[1];
    sh.velocity[2] = -sh.speed * std::sin(a) + d[2];
    const float below[3] = {from.x, from.y - 5.0f, from.z};
    if (m.def.MuzzleEffect == 0 || m.def.MuzzleEffect == 1) Effect(g, 4, below);
    if (m.def.MuzzleEffect == 2) Effect(g, 6, below);
    if (m.def.MuzzleEffect == 0 && gun.hooks.smoke) {
        const float v[3] = {sh.velocity[0] * 0.45f, sh.velocity[1] * 0.45f, sh.velocity[2] * 0.45f};
        gun.hooks.smoke(g, below, v);
    }
    if (m.def.ModeB == 1 && Behaviour(g, slot) != ComputerNoShake) {
        StartShake(g, slot, 30);
        if (s.weight > 0.0f) {
            // Recoil pushes against the shot and shrinks with weight: a shell at x velocity -18
            // from a ship of weight 10 adds 18 / 9 = 2 to thrust x. The weight test above prevents
            // a division by zero.
            s.thrust[0] -= sh.velocity[0] / (0.9f * s.weight);
            s.thrust[2] -= sh.velocity[2] / (0.9f * s.weight);
        }
    } else {
        StartShake(g, slot, 0);
    }
    // A torpedo runs level at height 0.5 with no gravity, while sh.start keeps the real muzzle
    // height. This must come before the model is placed below, or the model would start at the
    // muzzle.
    if (sh.kind == WeaponTorpedo) {
        sh.velocity[1] = 0.0f;
        sh.position[1] = 0.5f;
        sh.gravity = 0.0f;
        if (player) sh.owner = static_cast<std::int16_t>(slot);
    }
    if (g.battle.ShellCam == 0 && player && g.settings.KillCam && gun.hooks.startShellCamera)
        gun.hooks.startShellCamera(g, index);
    g.kit.SetModelPosition(sh.model, {sh.position[0], sh.position[1], sh.position[2]});
    g.kit.SetModelRotation(sh.model, {0.0f, sh.yaw, 0.0f});
    if (m.def.ModeA != 0) {
        // ShotCount is 0 at the start of a burst. ModeA 1 raises it, so one sound serves the whole
        // burst; other non-zero modes leave it at 0 and sound again for each barrel.
        if (m.def.ShotCount == 0.0f) {
            const kit::Vec3 at = g.kit.ModelPosition(turretModel);
            PlayAt(g, m.fireSounds[0], at.x, at.y, at.z);
        }
        if (m.def.ModeA == 1) m.def.ShotCount += 1.0f;
    } else {
        PlayAt(g, m.fireSounds[barrel], from.x, from.y, from.z);
    }
    sh.impactSound = m.secondSounds[barrel];
    sh.soundShip = static_cast<std::int16_t>(slot);
    sh.soundWeapon = static_cast<std::int16_t>(weapon);
    sh.soundBarrel = static_cast<std::int16_t>(barrel);
}

}  // namespace

Gunnery& GunneryOf(Game& g) { return g.gunnery; }

void ResetGunnery(Game& g) {
    Gunnery& gun = GunneryOf(g);
    for (Shell& sh : gun.shells)
        if (sh.inUse) g.kit.DeleteModel(sh.model);
    // The hooks are wired from outside and must outlast the reset, which replaces the whole state.
    // ReleaseGunnery drops them as well.
    const GunneryHooks hooks = gun.hooks;
    gun = Gunnery{};
    gun.hooks = hooks;
}

void ReleaseGunnery(Game& g) {
    for (Shell& sh : g.gunnery.shells)
        if (sh.inUse) g.kit.DeleteModel(sh.model);
    g.gunnery = Gunnery{};
}

void DrawDispersion(Game& g, float spread) {
    float* d = GunneryOf(g).dispersion;
    // Two draws per axis, z first, in separate statements: the order is fixed, and changing it
    // would alter what every later draw from the battle's generator gives. The first sets the
    // sign, the second the size: 7 then 3 with spread 0.2 gives +0.6, 4 then 3 gives -0.6.
    for (int axis : {2, 1, 0}) {
        const int r1 = g.battle.rng.Upto(10);
        const int r2 = g.battle.rng.Upto(10);
        d[axis] = r1 > 4 ? static_cast<float>(r2) * spread : -static_cast<float>(r2) * spread;
    }
}

void StepWeapons(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    Gunnery& gun = GunneryOf(g);
    const int count = s.weaponCount < MountCapacity ? s.weaponCount : MountCapacity;
    for (int i = 0; i < count; ++i) {
        WeaponMount& m = s.mounts[i];
        if (m.reloadCounter > 0) {
            // A mount that is not usable keeps its counter where it stands. When a reload ends,
            // whatever was left of the old burst is dropped, so the next shot starts a new one.
            if (Usable(s, i)) --m.reloadCounter;
            if (m.reloadCounter < 1) {
                m.burstLeft = 0;
                m.burstTimer = 0;
            }
        }
        if (m.burstLeft > 0 && m.burstTimer != 0) {
            if (--m.burstTimer != 0) continue;
            const int was = m.burstLeft--;
            // With 3 barrels and SalvoValue 5, FireWeapon fires the first and leaves 3 and 5 here.
            // Five steps later the count drops to 2 and the second barrel fires, after five more
            // the third; the next expiry finds was == 1 and just closes the burst. Firing with
            // burstLeft at 0 would make FireWeapon start a new burst.
            if (was != 1 && Usable(s, i)) {
                DrawDispersion(g, m.def.Spread);
                FireWeapon(g, slot, m.aimYaw, m.aimPitch, i, m.model, gun.burstOwner[slot][i]);
                m.burstTimer = m.def.SalvoValue;
            }
        }
    }
}

void FireWeapon(Game& g, int slot, float a, float b, int weapon, int turretModel, int owner) {
    if (turretModel < 0 || !ShipSlots::Valid(slot) || weapon < 0 || weapon >= MountCapacity) return;
    BattleShip& s = g.ships[slot];
    WeaponMount& m = s.mounts[weapon];
    if (m.cannon < 0) return;
    // Asked for before the weapon type is looked at, so a full shell table also holds back craft
    // launches and transformations. The shot is then dropped with the burst state untouched.
    const int index = FreeShellSlot(g);
    if (index < 0) return;
    Gunnery& gun = GunneryOf(g);
    Shell& sh = gun.shells[index];
    sh.inUse = 1;
    sh.lifetime = ShellLifetime;
    auto release = [&] {
        sh.inUse = 0;
        sh.lifetime = 0;
        sh.model = -1;
    };
    if (m.burstLeft < 1) {
        // A new burst keeps its aim and owner for the later barrels. The reload is neither checked
        // nor started in this function; that is left to the caller.
        m.burstLeft = std::abs(static_cast<int>(m.def.Barrels));
        m.burstTimer = m.def.SalvoValue;
        m.aimYaw = a;
        m.aimPitch = b;
        m.lastFiredYaw = a;
        m.def.ShotCount = 0.0f;
        gun.burstOwner[slot][weapon] = owner;
        // A negative barrel count arms the burst without a shell now; StepWeapons fires when the
        // timer runs out.
        if (m.def.Barrels < 0) {
            release();
            StartShake(g, slot, 0);
            return;
        }
    }
    if (m.def.WeaponType == WeaponCarriedShip) {
        // Launches and transformations send off no shell, so the reserved slot goes back at once.
        release();
        StartShake(g, slot, 0);
        LaunchCraft(g, slot, weapon);
        return;
    }
    if (m.def.WeaponType == WeaponTransform) {
        release();
        Transform(g, slot, m);
        StartShake(g, slot, 0);
        return;
    }
    LaunchShell(g, slot, weapon, index, a, b, owner, turretModel);
}

}  // namespace zv
