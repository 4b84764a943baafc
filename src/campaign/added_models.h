// The harbor's added models and the dock: the 21 entries (0..19 hold models, 20 never does) that
// "AddModel.dat" and the event scripts' @SetAddModel fill, their loading, plates, drawing and activation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/math3d.h"

namespace zv {

struct Game;

constexpr int AddedModelCount = 21;     // entries 0..20; the index is the owner number of scripts
constexpr int AddedModelUsable = 20;    // entry 20 never receives a model

struct AddedModel {
    int inUse = 0;
    char name[32] = "";
    // The model file as the line named it (a safe game path). The harbor loads entries whose
    // `model` is still -1 from it; until then only the data are kept.
    char modelFile[260] = "";
    int model = -1;
    float position[3] = {};
    float centre[3] = {};
    float rotation[3] = {};     // radians
    int plateMode = 0;          // 0 above the position, 1 above position + centre, -1 no plate
    float activationDistance = 0.0f;
    char script[260] = "";
    float animLength = 0.0f;
    int keepFacing = 0;
    float plateHeight = 0.0f;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    int plate = -1;
    float animTime = 0.0f;      // play position of the attached animation (loops while idle)
    int loadTried = 0;          // the model file was loaded (or tried): a failed file is not retried
};

// The dock's placement as the file's "LoadDoc" line gives it.
struct DockPlacement {
    char modelFile[260] = "";
    float position[3] = {};
    float rotation[3] = {};     // radians (the file gives degrees)
    float scale[3] = {1.0f, 1.0f, 1.0f};
    int divisions[3] = {4, 4, 4};
};

struct AddedModels {
    AddedModel entries[AddedModelCount];
    int dock = -1;              // the dock model
    DockPlacement dockPlacement;
};

constexpr int AddedModelDockMinDivision = 3;  // a collision division below this becomes 4

// ---- the file ----

// The "AddModel" lines of an "AddModel.dat" text, data only (`model` -1, nothing loaded), at most
// 20. Texts are cut at their capacity, rotations turned into radians; a model file or script that is
// not a safe game path is left empty (the entry still counts, so later owners keep their numbers); a
// number that does not read is 0 (a missing scale is 1); an empty name gives plate mode -1.
std::vector<AddedModel> ParseAddModelLines(std::string_view bytes);
// The first "LoadDoc" line: true with the placement when there is one. Rotations are in degrees in
// the file; divisions of 2 or less become 4; an unsafe model file is left empty.
bool ParseDockLine(std::string_view bytes, DockPlacement& out);
// Reads "<DataFolder>\AddModel.dat", else "Data\AddModel.dat": true with its bytes.
bool ReadAddModelFile(const Game& g, std::string& bytes);

// ---- loading ----

// Clears every entry (releasing models and plates) and fills entries 0.. from the file's lines,
// loading each model. A missing file leaves no models. Stops when the window is closing.
void LoadAddedModels(Game& g);
// Loads entry `index`'s model from its `modelFile` (its first animation, placement, centre,
// collision, outline) and builds its plate. Used for file entries and for @SetAddModel's.
void LoadAddedModel(Game& g, int index);
// Loads every entry in use whose model has not been tried yet (entries that scripts added).
void LoadPendingAddedModels(Game& g);
// Draws the entry's 256 x 128 name plate in the NameType style; none for an empty name.
void BuildAddedModelPlate(Game& g, int index);
void RebuildAddedModelPlates(Game& g);  // after the 3D view or the font changed
// Releases the dock and reloads it from the file's first "LoadDoc" line, or the standard dock.
void LoadDock(Game& g);
// Releases every model and plate and the dock (shutdown).
void ReleaseAddedModels(Game& g);

// ---- the harbor, each frame ----

// Entries in use with a model, farthest from `eye` first (equal distances by index).
std::vector<int> AddedModelDrawOrder(const AddedModels& models, kit::Vec3 eye);
// Where the entry's plate stands: its position (plus its centre in plate mode 1), raised by plateHeight.
kit::Vec3 PlateAnchor(const AddedModel& m);
// Draws the models farthest first, then their plates as billboards where the anchor is in view.
void DrawAddedModels(Game& g);
// Advances the looping animation of every loaded model by `step`.
void AdvanceAddedModelAnimations(Game& g, float step);
// The entry whose model the segment from -> to meets first; -1 for none.
int AddedModelOnRay(Game& g, kit::Vec3 from, kit::Vec3 to);
// The entry under the camera's centre line (the crosshair), up to `reach` units away; -1 for none.
int HoveredAddedModel(Game& g, float reach);
// The entry under screen point (x, y) (the mouse), along the view from the near to the far plane.
int AddedModelUnderPoint(Game& g, int x, int y);
// True when the eye is at most the entry's activation distance from its position (never for 0).
bool InActivationReach(const AddedModel& m, kit::Vec3 eye);
// Activates entry `index` seen from `eye`: out of reach, nothing (-2). Otherwise the model turns to
// face the eye about the vertical axis unless keepFacing, the confirm sound plays and its script runs
// with the entry's index as owner; the script's result (1: the harbor visit ends).
int ActivateAddedModel(Game& g, int index, kit::Vec3 eye);
// The harbor's input for the added models: Z, Enter, E or a fresh left click on the hovered entry
// activates it. The script's result, or 0 when nothing ran.
int AddedModelsInput(Game& g, int hovered);

// The name of entry `index` when it is in use ("" otherwise): the schedule's requester.
std::string AddedModelName(const Game& g, int index);

// @SetAddModel: the fields after the command (name, model file, x, y, z, plate mode, rotation x, y,
// z in degrees, script, scale x, y, z, keep facing, plate height, activation distance) go into the
// first of entries 0..19 not in use. Texts are cut at their capacity; a model file or script that is
// not a safe game path, or a number that is not finite, refuses the whole line. The entry's index,
// or -1 when nothing was added (all in use, or refused).
int AddModelFromScript(AddedModels& models, const std::vector<std::string>& fields);

}  // namespace zv
