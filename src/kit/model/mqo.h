// Reader of Metasequoia text documents (.mqo): materials and objects become the model's materials
// and frames, with triangles, smoothed normals, texture paths and bounds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kit/model/model_data.h"

namespace kit::mqo {

// Limits that keep a hostile document from taking unbounded time or memory.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr std::size_t kMaxVertices = 2'000'000;   // over the whole document
constexpr std::size_t kMaxFaces = 2'000'000;
constexpr std::size_t kMaxTriangles = 4'000'000;
constexpr std::size_t kMaxFaceCorners = 64;       // a face with more is refused
constexpr std::size_t kMaxMaterials = 65'536;
constexpr std::size_t kMaxObjects = 65'536;
constexpr double kMaxCoordinate = 1e9;            // larger coordinates are refused

// Parses a whole document. `folder` is the game path of the document's folder ("" for the game
// folder): texture names are joined to it. False, with a reason in `error`, for anything malformed;
// `out` is then unspecified. No animations are read here. Things the reader passed over (a texture
// outside the game folder) are added to `notes` when given.
bool Parse(std::string_view bytes, std::string_view folder, ModelData& out, std::string& error,
           std::vector<std::string>* notes = nullptr);

}  // namespace kit::mqo
