// Model documents written from code: materials, objects built from simple solids, and the ".anim"
// sidecar text. Output is plain ASCII with fixed number formatting, so every run writes the same bytes.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace media::mqo {

struct Vec {
    float x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Material {
    std::string name;
    Colour col;
    float dif = 0.8f, amb = 0.6f, emi = 0.0f, spc = 0.0f, power = 5.0f;
    std::string tex;  // beside the document ("Tex/teak.png"), or empty
};

// Rotation (row-major 3 x 3) and offset applied to the points of a solid as it is added.
struct Xf {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec t;
    Vec Apply(Vec p) const;
    Vec Turn(Vec p) const;  // rotation only
};
Xf Move(float x, float y, float z);
Xf RotX(float degrees);
Xf RotY(float degrees);
Xf RotZ(float degrees);
Xf operator*(const Xf& outer, const Xf& inner);  // inner first, then outer

struct Face {
    std::vector<int> v;
    int material = 0;
    std::vector<float> uv;  // two numbers a corner
};

struct Object {
    std::string name;
    int depth = 0;
    bool visible = true;
    bool smooth = true;
    float facet = 40.0f;
    float uvScale = 10.0f;  // model units per texture repeat of the automatic UVs
    std::vector<Vec> points;
    std::vector<Face> faces;
    std::map<std::tuple<float, float, float>, int> index;  // equal points are shared (for smoothing)

    int Point(Vec p);
    // A face whose front is turned away from the point `inside` (a solid's centre), or towards it
    // when `inward`; UVs are planar.
    void Poly(const std::vector<Vec>& corners, int material, Vec inside, bool inward = false);
    // A face with its own UVs whose front is turned towards the point `toward`.
    void PolyUvToward(const std::vector<Vec>& corners, int material, const std::vector<float>& uv, Vec toward);
    // A face kept exactly in the given corner order (front by the order) with its own UVs.
    void PolyUv(const std::vector<Vec>& corners, int material, const std::vector<float>& uv);
};

struct Document {
    std::vector<Material> materials;
    std::deque<Object> objects;  // references stay valid as objects are added

    int AddMaterial(const std::string& name, Colour col, float emi = 0.0f, const std::string& tex = {},
                    float spc = 0.0f, float power = 5.0f);
    // A material that ignores the light: its colour (times its texture) as it is.
    int AddUnlit(const std::string& name, Colour col, const std::string& tex = {});
    // A new object at `depth` (a child of the last object one level up); returns it.
    Object& Add(const std::string& name, int depth = 0);
    // A named single-point marker (a muzzle, a pivot mark).
    void Marker(const std::string& name, Vec p, int depth = 0);
    std::string Text() const;
};

// The ".anim" sidecar.
struct Anim {
    std::string text;
    void Pivot(const std::string& object, Vec p);
    void Begin(const std::string& name, float total);
    void Key(const std::string& object, float time, Vec move = {}, Vec turn = {}, bool hide = false);
};

// Fixed formatting: four decimals, no "-0".
std::string Num(float v);

// Writes Model/<relative>.mqo (and .anim when `anim` has text) under the media root. 0 or -1.
int WriteModel(const std::filesystem::path& mediaRoot, const std::string& relative, const Document& doc,
               const Anim* anim = nullptr);

}  // namespace media::mqo
