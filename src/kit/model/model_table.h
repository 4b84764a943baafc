// The kit's table of model copies: each copy shares its loaded data and textures and keeps its own
// place, turn, scale, look, frame overrides and animation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/math3d.h"
#include "kit/model/model_data.h"

namespace kit {

class Backend;

// The material textures of one loaded model as kit image handles, released with the last copy.
struct TextureSet {
    Backend* backend = nullptr;
    std::vector<int> images;  // per material, kInvalid where there is none
    // A merged model's pictures belong to the models it was made from: they are kept alive here
    // (and `backend` is null, so nothing is deleted twice).
    std::vector<std::shared_ptr<TextureSet>> borrowed;
    ~TextureSet();
};

struct ModelInstance {
    std::shared_ptr<const ModelData> data;
    std::shared_ptr<TextureSet> textures;
    Vec3 position;
    Vec3 rotation;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;
    float outlineWidth = 0.0f, outlineDotWidth = 0.0f;
    int drawMode = 0;
    ModelRole role = ModelRole::Object;
    int firstTexture = -1;               // image that replaces the first texture, or -1
    float uvScroll[4][2] = {};           // texture offset of materials 0..3
    std::vector<Mat4> frameLocal;        // per frame: extra local motion about its pivot
    std::vector<std::uint8_t> frameVisible;
    int animation = -1;                  // attached animation, or -1
    float animationTime = 0.0f;
    bool merged = false;                 // made by MergeModels
};

// The instance's own matrix: scale, then the turn about x, y, z, then the move to its position.
Mat4 InstanceMatrix(const ModelInstance& m);
// Per frame, the matrix from model space to world: instance matrix, parents first, then the frame's
// animation and local motion about its pivot. `visible` (optional) gets each frame's visibility,
// animations' hidden keys included.
// `instance` (optional) stands in for the copy's own matrix.
void InstanceFrameMatrices(const ModelInstance& m, std::vector<Mat4>& out, std::vector<std::uint8_t>* visible,
                           const Mat4* instance = nullptr);

// Reads a model document and the animation file beside it. Null and a reason when it cannot be read.
std::shared_ptr<const ModelData> LoadModelData(const std::string& gamePath, std::string& error);

class ModelTable {
public:
    int Add(ModelInstance instance);   // the new handle
    ModelInstance* Find(int handle);   // null for a bad handle
    const ModelInstance* Find(int handle) const;
    void Remove(int handle);
    int Count() const;

private:
    std::vector<ModelInstance> slots_;
    std::vector<std::uint8_t> used_;
    std::vector<int> free_;
};

}  // namespace kit
