// The harbor's added models as data: the 21 entries (0..19 hold models, 20 never does) that
// "AddModel.dat" and the event scripts' @SetAddModel fill. Loading and drawing them is the harbor's.
#pragma once

#include <string>
#include <vector>

namespace zv {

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
};

struct AddedModels {
    AddedModel entries[AddedModelCount];
};

// @SetAddModel: the fields after the command (name, model file, x, y, z, plate mode, rotation x, y,
// z in degrees, script, scale x, y, z, keep facing, plate height, activation distance) go into the
// first of entries 0..19 not in use. Texts are cut at their capacity; a model file or script that is
// not a safe game path, or a number that is not finite, refuses the whole line. The entry's index,
// or -1 when nothing was added (all in use, or refused).
int AddModelFromScript(AddedModels& models, const std::vector<std::string>& fields);

}  // namespace zv
