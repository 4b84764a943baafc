// One model copy as the kit hands it to the renderer: its shared data, where each frame stands,
// which frames show, its textures and how it is to be drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/kit.h"
#include "kit/math3d.h"
#include "kit/model/model_data.h"

namespace kit {

// The pointers are valid only during the backend's DrawModel call: a backend that draws later
// copies what it needs (it may keep `data`, a shared pointer, as long as it likes).
struct ModelDrawItem {
    std::shared_ptr<const ModelData> data;
    const Mat4* frameWorld = nullptr;        // per frame: model space to world (instance and frame motion applied)
    const std::uint8_t* frameVisible = nullptr;  // per frame: 1 shown
    int frameCount = 0;
    const int* textures = nullptr;           // per material: kit image handle, or kInvalid for none
    int textureCount = 0;
    float opacity = 1.0f;
    float outlineWidth = 0.0f;               // 0: no outline
    float outlineDotWidth = 0.0f;
    int drawMode = 0;                        // 0 normal, 2 additive
    const float (*uvScroll)[2] = nullptr;    // texture offsets of materials 0..3, or none
    ModelRole role = ModelRole::Object;
};

}  // namespace kit
