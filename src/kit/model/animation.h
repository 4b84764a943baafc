// Named animations of a model, read from the ".anim" text file beside it (docs/models.md tells the
// format), and the sampling of a frame's keyed motion at a given time.
#pragma once

#include <string>
#include <string_view>

#include "kit/model/model_data.h"

namespace kit::anim {

constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::size_t kMaxAnimations = 1024;
constexpr std::size_t kMaxKeys = 200'000;  // over the whole file
constexpr float kMaxTime = 1e7f;           // frames

// Reads an animation file (UTF-8) for `model`, whose frames it names: sets the pivots it gives and
// the model's animations. False with a reason ("line N: ...") when malformed; the model is then
// left as it was.
bool Parse(std::string_view text, ModelData& model, std::string& error);

// The track's motion at `time`: move and turn linear between the keys around it, shown or hidden
// as the last key at or before it says; before the first key the first, after the last the last.
AnimationKey Sample(const AnimationTrack& track, float time);

}  // namespace kit::anim
