// The harbor's added models in the kit: loading them and the dock, their name plates, drawing them
// farthest first, picking the one under the view ray and activating it (its script runs as owner).
#include <algorithm>
#include <cmath>
#include <string>

#include "app/assets.h"
#include "app/game.h"
#include "app/screen.h"
#include "campaign/added_models.h"
#include "campaign/script.h"
#include "data/table_text.h"
#include "kit/kit.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

// Owns the harbor's added models: each entry of g.addedModels holds a kit model handle and a plate
// image handle, and the dock has one of its own. LoadAddedModels and LoadDock fill them from the
// add-model file, while entries put in use later are loaded at the start of the next
// DrawAddedModels. For picking, a view ray or screen point becomes a segment tested against each
// model's collision, and the index found can go through AddedModelsInput to ActivateAddedModel.
// Handles are kit::kInvalid whenever nothing is held, and drawing, animation and picking skip
// entries without a model.
constexpr int kPlateWidth = 256, kPlateHeight = 128;
constexpr float kPlateBillboardSize = 128.0f;
// The harbor's people and places wear one plate style, whatever the ships' plate setting.
const char* const kPlateBackground = "Media\\Img\\Menu\\艦名3.png";

kit::Vec3 V(const float v[3]) { return {v[0], v[1], v[2]}; }

// Resetting both handles makes a second call harmless. The other fields stay, loadTried among
// them.
void ReleaseEntry(kit::Kit& kit, AddedModel& m) {
    if (m.model != kit::kInvalid) kit.DeleteModel(m.model);
    if (m.plate != kit::kInvalid) kit.DeleteImage(m.plate);
    m.model = kit::kInvalid;
    m.plate = kit::kInvalid;
}

// Redraws the plate from nothing, so it can be called again after a name change. An empty name
// sets plateMode to -1, which DrawAddedModels skips; a name given later shows only once the mode
// is set again.
void DrawPlate(Game& g, AddedModel& m, int background) {
    kit::Kit& kit = g.kit;
    if (m.plate != kit::kInvalid) kit.DeleteImage(m.plate);
    m.plate = kit::kInvalid;
    if (m.name[0] == '\0') {
        m.plateMode = -1;
        return;
    }
    const int plate = kit.MakeImage(kPlateWidth, kPlateHeight, true);
    if (plate == kit::kInvalid) return;
    m.plate = plate;
    kit.SetDrawTarget(plate);
    // The background fills the upper 80 of the 128 rows. Without one the name is still drawn.
    if (background != kit::kInvalid) kit.DrawStretched(0, 0, kPlateWidth, 80, background, true);
    kit.DrawString(15, 30, m.name, kit::Rgb(255, 255, 255), g.fonts.MainFont, kit::Rgb(0, 0, 0));
    kit.SetDrawTarget(kit::kScreen);  // the kit keeps the 3D view and fog across draw targets
}

// Loads the entry's model and places it; `background` is the plate background (may be invalid).
void LoadEntry(Game& g, int index, int background) {
    kit::Kit& kit = g.kit;
    AddedModel& m = g.addedModels.entries[index];
    ReleaseEntry(kit, m);
    // Set before the load is attempted, so a model that fails to load is not tried again on every
    // frame by LoadPendingAddedModels.
    m.loadTried = 1;
    m.animLength = 0.0f;
    m.animTime = 0.0f;
    for (float& c : m.centre) c = 0.0f;
    // An entry whose path is empty, unsafe or unloadable stays in use and still gets its plate
    // image, but AddedModelDrawOrder leaves it out, so neither shows.
    if (m.modelFile[0] != '\0' && util::IsSafeGamePath(m.modelFile)) m.model = kit.LoadModel(m.modelFile);
    if (m.model != kit::kInvalid) {
        // A model without an animation keeps animLength 0, which makes AdvanceAddedModelAnimations
        // pass over it.
        if (kit.AttachAnimation(m.model, 0) >= 0) m.animLength = kit.AnimationTotalTime(m.model, 0);
        kit.SetModelPosition(m.model, V(m.position));
        kit.SetModelRotation(m.model, V(m.rotation));
        kit::Vec3 lo, hi;
        if (kit.ModelBounds(m.model, lo, hi)) {
            // The bounds are read before the scale is set, so the midpoint is scaled by hand: y
            // bounds of 0 and 20 with a y scale of 2 give a centre y of 20.
            const kit::Vec3 c = (lo + hi) * 0.5f;
            m.centre[0] = c.x * m.scale[0];
            m.centre[1] = c.y * m.scale[1];
            m.centre[2] = c.z * m.scale[2];
        }
        kit.SetModelScale(m.model, V(m.scale));
        // Set up once position, rotation and scale are in place, since AddedModelOnRay tests
        // against this collision. Turning the model later needs RefreshCollision, as in
        // ActivateAddedModel.
        kit.SetupCollision(m.model, 32, 8, 32);
        kit.SetModelOutline(m.model, 0.01f, 0.2f);
    }
    DrawPlate(g, m, background);
}

void PlaceDock(Game& g, const DockPlacement& d) {
    kit::Kit& kit = g.kit;
    const int dock = g.addedModels.dock;
    if (dock == kit::kInvalid) return;
    kit.SetModelPosition(dock, V(d.position));
    kit.SetModelRotation(dock, V(d.rotation));
    kit.SetModelScale(dock, V(d.scale));
    kit.SetupCollision(dock, d.divisions[0], d.divisions[1], d.divisions[2]);
}

// A Doc.mqo in the run's data folder wins over the common one under Media.
int LoadStandardDock(Game& g) {
    const std::string own = util::JoinPath(g.run.DataFolder, "Doc.mqo");
    if (util::IsSafeGamePath(own) && util::FileExists(own)) return g.kit.LoadModel(own);
    return g.kit.LoadModel("Media\\Model\\Doc.mqo");
}

}  // namespace

void BuildAddedModelPlate(Game& g, int index) {
    if (index < 0 || index >= AddedModelCount) return;
    AddedModel& m = g.addedModels.entries[index];
    if (!m.inUse) return;
    const int background = g.kit.LoadImage(kPlateBackground);
    DrawPlate(g, m, background);
    if (background != kit::kInvalid) g.kit.DeleteImage(background);
}

// The background is loaded once for all the plates and deleted after the last; the plates hold a
// drawn copy of it.
void RebuildAddedModelPlates(Game& g) {
    const int background = g.kit.LoadImage(kPlateBackground);
    for (AddedModel& m : g.addedModels.entries)
        if (m.inUse) DrawPlate(g, m, background);
    if (background != kit::kInvalid) g.kit.DeleteImage(background);
}

// Loads whatever loadTried says, so calling it on a loaded entry replaces that entry's model and
// plate.
void LoadAddedModel(Game& g, int index) {
    if (index < 0 || index >= AddedModelUsable || !g.addedModels.entries[index].inUse) return;
    const int background = g.kit.LoadImage(kPlateBackground);
    LoadEntry(g, index, background);
    if (background != kit::kInvalid) g.kit.DeleteImage(background);
}

void LoadPendingAddedModels(Game& g) {
    for (int i = 0; i < AddedModelUsable; ++i) {
        const AddedModel& m = g.addedModels.entries[i];
        if (m.inUse && !m.loadTried) LoadAddedModel(g, i);
    }
}

void LoadAddedModels(Game& g) {
    for (AddedModel& m : g.addedModels.entries) {
        // Must come before the entry is cleared, or the handles would be lost with their model and
        // image still allocated.
        ReleaseEntry(g.kit, m);
        m = AddedModel{};
    }
    std::string bytes;
    if (!ReadAddModelFile(g, bytes)) return;
    const std::vector<AddedModel> lines = ParseAddModelLines(bytes);
    const int background = g.kit.LoadImage(kPlateBackground);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Checked between entries so that closing the window need not wait for the remaining
        // models; those entries stay empty.
        if (WindowClosing(&g.kit)) break;
        g.addedModels.entries[i] = lines[i];
        LoadEntry(g, static_cast<int>(i), background);
    }
    if (background != kit::kInvalid) g.kit.DeleteImage(background);
}

// Tries the model named on the dock line first and falls back to the standard dock. Without an
// add-model file the standard dock is loaded and PlaceDock is not called.
void LoadDock(Game& g) {
    AddedModels& a = g.addedModels;
    if (a.dock != kit::kInvalid) g.kit.DeleteModel(a.dock);
    a.dock = kit::kInvalid;
    a.dockPlacement = DockPlacement{};
    std::string bytes;
    if (!ReadAddModelFile(g, bytes)) {
        a.dock = LoadStandardDock(g);  // no placement
        return;
    }
    DockPlacement d;
    if (ParseDockLine(bytes, d) && d.modelFile[0] != '\0' && util::FileExists(d.modelFile))
        a.dock = g.kit.LoadModel(d.modelFile);
    if (a.dock == kit::kInvalid) {
        // The placement was meant for the named model, so the standard dock takes the default
        // placement instead.
        d = DockPlacement{};
        a.dock = LoadStandardDock(g);
    }
    a.dockPlacement = d;
    PlaceDock(g, d);
}

// The entries stay in use with loadTried set, so LoadPendingAddedModels does not bring the models
// back; LoadAddedModel or LoadAddedModels does.
void ReleaseAddedModels(Game& g) {
    for (AddedModel& m : g.addedModels.entries) ReleaseEntry(g.kit, m);
    if (g.addedModels.dock != kit::kInvalid) g.kit.DeleteModel(g.addedModels.dock);
    g.addedModels.dock = kit::kInvalid;
}

// Squared distances give the same order without a root: models 3 and 5 away compare as 9 and 25,
// and the 25 comes first. The stable sort keeps equally distant models in index order, so they do
// not swap between frames.
std::vector<int> AddedModelDrawOrder(const AddedModels& models, kit::Vec3 eye) {
    std::vector<std::pair<float, int>> order;
    for (int i = 0; i < AddedModelUsable; ++i) {
        const AddedModel& m = models.entries[i];
        if (!m.inUse || m.model == kit::kInvalid) continue;
        const kit::Vec3 d = V(m.position) - eye;
        order.emplace_back(kit::Dot(d, d), i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> out;
    for (const auto& o : order) out.push_back(o.second);
    return out;
}

// Mode 1 measures the plate height from the model's centre, other modes from its position. With
// position y 0, centre y 20 and plateHeight 5, that is y 25 against y 5.
kit::Vec3 PlateAnchor(const AddedModel& m) {
    kit::Vec3 p = V(m.position);
    if (m.plateMode == 1) p = p + V(m.centre);
    p.y += m.plateHeight;
    return p;
}

void DrawAddedModels(Game& g) {
    kit::Kit& kit = g.kit;
    LoadPendingAddedModels(g);  // entries that scripts added since the last frame
    const std::vector<int> order = AddedModelDrawOrder(g.addedModels, kit.CameraEye());
    for (int i : order) kit.DrawModel(g.addedModels.entries[i].model);
    // Plates need a second pass so that their transparent parts blend over models already drawn.
    for (int i : order) {
        const AddedModel& m = g.addedModels.entries[i];
        if (m.plateMode == -1 || m.plate == kit::kInvalid) continue;
        const kit::Vec3 anchor = PlateAnchor(m);
        const kit::Vec3 screen = kit.WorldToScreen(anchor);
        if (screen.z <= 0.0f || screen.z >= 1.0f) continue;  // behind the camera or past the far plane
        kit.DrawBillboard(anchor, 0.5f, 0.5f, kPlateBillboardSize, 0.0f, m.plate, true);
    }
}

void AdvanceAddedModelAnimations(Game& g, float step) {
    for (AddedModel& m : g.addedModels.entries) {
        if (!m.inUse || m.model == kit::kInvalid || m.animLength <= 0.0f) continue;
        // Wraps the time into the animation: 9.5 plus a step of 1 in a length of 10 gives 0.5. The
        // next line turns a negative or NaN result into 0.
        m.animTime = std::fmod(m.animTime + step, m.animLength);
        if (!(m.animTime >= 0.0f)) m.animTime = 0.0f;
        g.kit.SetAnimationTime(m.model, m.animTime);
    }
}

// Returns the index of the model hit nearest to `from`, or -1. On equal distances the lower index
// wins.
int AddedModelOnRay(Game& g, kit::Vec3 from, kit::Vec3 to) {
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < AddedModelUsable; ++i) {
        const AddedModel& m = g.addedModels.entries[i];
        if (!m.inUse || m.model == kit::kInvalid) continue;
        const kit::SegmentHit hit = g.kit.CollideSegment(m.model, from, to);
        if (!hit.hit) continue;
        const float d = kit::Length(hit.point - from);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The camera target gives only the direction: with a target 50 away and a reach of 200, the ray is
// the view vector times 4. The negated tests also turn away NaN.
int HoveredAddedModel(Game& g, float reach) {
    const kit::Vec3 eye = g.kit.CameraEye();
    const kit::Vec3 ahead = g.kit.CameraTarget() - eye;
    const float length = kit::Length(ahead);
    if (!(length > 0.0f) || !(reach > 0.0f)) return -1;
    return AddedModelOnRay(g, eye, eye + ahead * (reach / length));
}

// Depths 0 and 1 are the near and far planes, so the segment runs through everything visible at
// that pixel.
int AddedModelUnderPoint(Game& g, int x, int y) {
    const float sx = static_cast<float>(x), sy = static_cast<float>(y);
    return AddedModelOnRay(g, g.kit.ScreenToWorld({sx, sy, 0.0f}), g.kit.ScreenToWorld({sx, sy, 1.0f}));
}

// Measured to the model's position, height included, not to its centre. A distance of 0 or below
// means it cannot be activated.
bool InActivationReach(const AddedModel& m, kit::Vec3 eye) {
    if (!(m.activationDistance > 0.0f)) return false;
    return kit::Length(eye - V(m.position)) <= m.activationDistance;
}

// Returns -2 when the entry cannot be activated, 0 when it has no script, otherwise the script's
// result.
int ActivateAddedModel(Game& g, int index, kit::Vec3 eye) {
    if (index < 0 || index >= AddedModelUsable) return -2;
    AddedModel& m = g.addedModels.entries[index];
    if (!m.inUse || !InActivationReach(m, eye)) return -2;
    if (!m.keepFacing) {
        const float dx = eye.x - m.position[0], dz = eye.z - m.position[2];
        // An eye towards +z gives yaw 0 and one towards +x gives a quarter turn. An eye straight
        // above or below gives no direction, so the old yaw stays.
        if (dx != 0.0f || dz != 0.0f) m.rotation[1] = std::atan2(dx, dz);  // the model's front is +z
        if (m.model != kit::kInvalid) {
            g.kit.SetModelRotation(m.model, V(m.rotation));
            g.kit.RefreshCollision(m.model);
        }
    }
    PlayInterfaceSound(g, g.assets.confirmSound);
    if (m.script[0] == '\0') return 0;
    const std::string script = m.script;  // the script may replace the entry
    return RunScript(g, script, index);
}

int AddedModelsInput(Game& g, int hovered) {
    if (hovered < 0) return 0;
    const KeyCounters& k = g.keys;
    const bool pressed = k.Pressed(kit::key::Z) || k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::E) ||
                         k.leftButton == 1;
    if (!pressed) return 0;
    const int result = ActivateAddedModel(g, hovered, g.kit.CameraEye());
    // Folds -2 and other negative results into 0, so the caller sees only positive script results.
    return result > 0 ? result : 0;
}

}  // namespace zv
