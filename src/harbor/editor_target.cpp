// The editor's cursor: the cell in front of the eye (against the blocks in snap mode, the reach
// point's cell in free mode), the neighbour across a block's face, and the cursor cube.
#include <cmath>

#include "app/game.h"
#include "harbor/editor.h"
#include "kit/math3d.h"

namespace zv {

namespace {

constexpr float kSnapReach = 103.5f;  // snap mode with at least one block
constexpr float kFreeReach = 94.5f;
constexpr float kCursorScale = 3.0f;
constexpr float kCursorOpacity = 0.8f;
constexpr float kHalfCell = CellSize / 2.0f;

bool InGrid(int v) { return v >= 0 && v < ShipGrid; }

// The view direction of the harbor camera (the battle camera's yaw and pitch, pitch positive down).
kit::Vec3 ViewDirection(const BattleCamera& c) {
    const float cp = std::cos(c.pitch);
    return {-std::cos(c.yaw) * cp, -std::sin(c.pitch), std::sin(c.yaw) * cp};
}

// The face of a block whose outward normal is `n`: the axis it points along most.
int FaceOfNormal(kit::Vec3 n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az) return n.y >= 0.0f ? 0 : 2;
    if (az >= ax) return n.z >= 0.0f ? 1 : 3;
    return n.x >= 0.0f ? 5 : 4;
}

// The segment against an axis-aligned cube of one cell around `centre`; the standard cube when no
// model stands for it.
kit::SegmentHit SegmentCube(kit::Vec3 from, kit::Vec3 to, kit::Vec3 centre) {
    kit::SegmentHit out;
    const float a[3] = {from.x, from.y, from.z};
    const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float c[3] = {centre.x, centre.y, centre.z};
    float enter = 0.0f, leave = 1.0f;
    int axis = -1;
    float sign = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float lo = c[k] - kHalfCell, hi = c[k] + kHalfCell;
        if (std::fabs(d[k]) < 1e-9f) {
            if (a[k] < lo || a[k] > hi) return out;
            continue;
        }
        float t0 = (lo - a[k]) / d[k], t1 = (hi - a[k]) / d[k];
        float s = -1.0f;  // entering through the low side faces the negative direction
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            axis = k;
            sign = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return out;
    }
    if (axis < 0) return out;  // the eye is inside the cube: no face was crossed
    out.hit = true;
    out.point = from + kit::Vec3{d[0], d[1], d[2]} * enter;
    float n[3] = {0.0f, 0.0f, 0.0f};
    n[axis] = sign;
    out.normal = {n[0], n[1], n[2]};
    return out;
}

float Distance(kit::Vec3 a, kit::Vec3 b) {
    const kit::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool AnyBlock(const BattleShip& ship) {
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c)
                if (ship.cells[l][r][c].present == 1) return true;
    return false;
}

// The block the segment meets first, among the blocks within reach that are not enclosed.
bool NearestBlock(Game& g, const BattleShip& ship, kit::Vec3 eye, kit::Vec3 reachPoint, float reach, int hit[3],
                  int& face) {
    kit::Kit& kit = g.kit;
    const kit::Vec3 origin{ship.position[0], ship.position[1], ship.position[2]};
    float best = 0.0f;
    bool found = false;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = ship.cells[l][r][c];
                if (cell.present != 1 || cell.state == -1) continue;
                const kit::Vec3 p = origin + kit::Vec3{cell.offset[0], cell.offset[1], cell.offset[2]};
                if (Distance(p, eye) > reach) continue;
                kit::SegmentHit h;
                const int model = cell.model != kit::kInvalid ? cell.model : g.media.pickCube;
                if (model != kit::kInvalid) {
                    kit.SetModelPosition(model, p);
                    if (model == cell.model)
                        kit.SetModelRotation(model, {cell.rotation[0], cell.rotation[1] + ship.rotation[1],
                                                     cell.rotation[2]});
                    else
                        kit.SetModelRotation(model, {0.0f, 0.0f, 0.0f});
                    kit.RefreshCollision(model);
                    h = kit.CollideSegment(model, eye, reachPoint);
                } else {
                    h = SegmentCube(eye, reachPoint, p);
                }
                if (!h.hit) continue;
                const float d = Distance(h.point, eye);
                if (found && d >= best) continue;
                found = true;
                best = d;
                hit[0] = l;
                hit[1] = r;
                hit[2] = c;
                face = FaceOfNormal(h.normal);
            }
    return found;
}

}  // namespace

bool FaceNeighbour(const int cell[3], int face, int out[3]) {
    static const int kStep[6][3] = {{0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    if (face < 0 || face > 5 || !InGrid(cell[0]) || !InGrid(cell[1]) || !InGrid(cell[2])) return false;
    for (int k = 0; k < 3; ++k) out[k] = cell[k] + kStep[face][k];
    return InGrid(out[0]) && InGrid(out[1]) && InGrid(out[2]);
}

void UpdateTargetCell(Game& g) {
    HarborEditor& e = g.harbor.editor;
    e.targetValid = false;
    e.hoverValid = false;
    for (int k = 0; k < 3; ++k) e.TargetCell[k] = e.HoverCell[k] = -1;
    if (!ShipSlots::Valid(g.run.PlayerShipSlot)) return;
    const BattleShip& ship = g.ships[g.run.PlayerShipSlot];
    const BattleCamera& cam = g.battle.camera;
    const kit::Vec3 eye{cam.eye[0], cam.eye[1], cam.eye[2]};
    const kit::Vec3 dir = ViewDirection(cam);
    if (!std::isfinite(eye.x + eye.y + eye.z + dir.x + dir.y + dir.z)) return;
    const bool snap = e.SnapToFace != 0 && AnyBlock(ship);
    const float reach = snap ? kSnapReach : kFreeReach;
    const kit::Vec3 reachPoint = eye + dir * reach;

    if (snap) {
        int hit[3], face = -1, next[3];
        if (!NearestBlock(g, ship, eye, reachPoint, reach, hit, face)) return;
        for (int k = 0; k < 3; ++k) e.HoverCell[k] = hit[k];
        e.hoverValid = true;
        if (!FaceNeighbour(hit, face, next) || ship.cells[next[0]][next[1]][next[2]].present > 0) return;
        for (int k = 0; k < 3; ++k) e.TargetCell[k] = next[k];
        e.targetValid = true;
        return;
    }
    // The harbor's ship is not turned: the grid runs along the world axes from the ship's position.
    const float local[3] = {reachPoint.x - ship.position[0], reachPoint.y - ship.position[1],
                            reachPoint.z - ship.position[2]};
    int cell[3];
    for (int k = 0; k < 3; ++k) {
        const float v = std::trunc(local[k] / CellSize);
        if (!(v >= 0.0f && v < ShipGrid)) return;
        cell[k] = static_cast<int>(v);
    }
    for (int k = 0; k < 3; ++k) e.TargetCell[k] = cell[k];
    e.targetValid = true;
}

void DrawCursorCube(Game& g) {
    const HarborEditor& e = g.harbor.editor;
    const int model = g.media.cursorCube;
    if (!e.targetValid || model == kit::kInvalid || !ShipSlots::Valid(g.run.PlayerShipSlot)) return;
    const BattleShip& ship = g.ships[g.run.PlayerShipSlot];
    g.kit.SetModelPosition(model, {ship.position[0] + static_cast<float>(e.TargetCell[0] * CellSize),
                                   ship.position[1] + static_cast<float>(e.TargetCell[1] * CellSize),
                                   ship.position[2] + static_cast<float>(e.TargetCell[2] * CellSize)});
    g.kit.SetModelRotation(model, {0.0f, 0.0f, 0.0f});
    g.kit.SetModelScale(model, {kCursorScale, kCursorScale, kCursorScale});
    g.kit.SetModelOpacity(model, kCursorOpacity);
    g.kit.DrawModel(model);
}

}  // namespace zv
