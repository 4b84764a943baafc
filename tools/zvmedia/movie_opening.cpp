// The opening movie "Mov/ゼルヴァ_開幕.ogv": the fleet putting to sea at dawn, drawn by a small
// software renderer from the generated models (read back from the Model folder written just before),
// then the title card, with the opening of the title march under it. Flat-shaded triangles with a
// depth buffer over a per-pixel sky and sea; no clock and no randomness, so every run writes the
// same pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "images_text.h"
#include "media.h"
#include "movie_writer.h"
#include "music_tracks.h"

namespace media {
namespace {

// Renders the opening as 864 frames (36 s at 24 a second) and hands them with the sound to a movie
// writer. GenerateMovie loads the meshes, lays out ships from them and then, for each frame, turns
// the time into a Camera and that into a View. Background paints every pixel, then DrawMesh places
// and lights triangles that DrawTri clips and Raster fills. They share one Frame, whose depth
// buffer must be cleared before anything is drawn. Tone curve, fades and title are applied last,
// on the finished picture.
constexpr int kWidth = 400, kHeight = 300;
constexpr int kFps = 24;
constexpr double kSeconds = 36.0;
constexpr double kTitleAt = 28.5;  // the title card fades in from here

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Mul(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector of almost no length comes back as straight up instead of dividing by zero, so
// degenerate triangles and a vertical Haze direction still give a usable unit vector.
V3 Unit(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 1e-9f ? a * (1.0f / l) : V3{0, 1, 0};
}
V3 Mix(V3 a, V3 b, float t) { return a + (b - a) * t; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eased step from 0 at e0 to 1 at e1, flat at both ends. The edges must differ. Smooth(28.5, 30.5,
// 29.5) has t = 0.5 and gives 0.25 * 2 = 0.5.
float Smooth(float e0, float e1, float v) {
    const float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// ---- models: triangles with a flat colour, read from the generated ".mqo" text ----

struct Tri {
    V3 p[3];
    V3 colour;
    bool glows = false;  // lamps: their own colour, unlit
};
using Mesh = std::vector<Tri>;

// The colour a material shows from afar: textured materials by what their texture depicts.
V3 MaterialColour(const std::string& line, bool& glows) {
    V3 c{0.6f, 0.6f, 0.6f};
    const std::size_t col = line.find("col(");
    if (col != std::string::npos) std::sscanf(line.c_str() + col, "col(%f %f %f", &c.x, &c.y, &c.z);
    float emi = 0;
    const std::size_t e = line.find("emi(");
    if (e != std::string::npos) std::sscanf(line.c_str() + e, "emi(%f", &emi);
    // An emission of 0.5 or more marks a lamp, which DrawMesh then leaves unlit.
    glows = emi >= 0.5f;
    // The order of the tests matters: a rust.png line also contains ".png", so the general case
    // has to come last or it would take the rust tint away.
    if (line.find("teak") != std::string::npos) c = Mul(c, {0.66f, 0.50f, 0.34f});
    else if (line.find("rust.png") != std::string::npos) c = Mul(c, {0.52f, 0.36f, 0.28f});
    else if (line.find(".png") != std::string::npos) c = c * 0.85f;
    return c;
}

// Reads the documents our model writer makes: materials, then objects with vertex and face lists.
// Hidden objects and markers are left out; polygons become fans.
bool ReadModel(const std::filesystem::path& file, Mesh& out) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "zvmedia: the opening movie needs %s (run the models part first)\n", file.string().c_str());
        return false;
    }
    // Materials are collected for the whole file, and a face's M(n) is an index into these two
    // parallel lists, so they must grow together.
    std::vector<V3> colours;
    std::vector<bool> glow;
    std::vector<V3> points;
    std::string line;
    enum class Block { None, Material, Vertex, Face } block = Block::None;
    bool hidden = false;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const std::string t = line.substr(first);
        if (t.rfind("Material ", 0) == 0) {
            block = Block::Material;
        } else if (t.rfind("Object ", 0) == 0) {
            block = Block::None;
            hidden = false;
            // Face indices count from the start of their own object's vertex list, so the points
            // of the object before must be dropped here.
            points.clear();
        } else if (t.rfind("visible ", 0) == 0) {
            hidden = t == "visible 0";
        } else if (t.rfind("vertex ", 0) == 0) {
            block = Block::Vertex;
        } else if (t.rfind("face ", 0) == 0) {
            block = Block::Face;
        } else if (t[0] == '}') {
            if (block == Block::Vertex || block == Block::Face || block == Block::Material) block = Block::None;
        } else if (block == Block::Material && t[0] == '"') {
            bool g = false;
            colours.push_back(MaterialColour(t, g));
            glow.push_back(g);
        } else if (block == Block::Vertex) {
            V3 p;
            if (std::sscanf(t.c_str(), "%f %f %f", &p.x, &p.y, &p.z) == 3) points.push_back(p);
        } else if (block == Block::Face && !hidden) {
            int n = 0;
            std::istringstream s(t);
            s >> n;
            const std::size_t v = t.find("V("), m = t.find("M(");
            if (n < 3 || v == std::string::npos) continue;
            std::istringstream vs(t.substr(v + 2));
            std::vector<int> idx(static_cast<std::size_t>(n));
            for (int& i : idx) vs >> i;
            // A face that names no material takes the first one.
            int material = 0;
            if (m != std::string::npos) std::sscanf(t.c_str() + m, "M(%d", &material);
            // Indices are checked before use. A face with an index outside the lists, or one in a
            // file without materials, is skipped and the rest of the model is still read.
            bool bad = material < 0 || material >= static_cast<int>(colours.size());
            for (int i : idx) bad = bad || i < 0 || i >= static_cast<int>(points.size());
            if (bad) continue;
            // The fan shares corner 0: a quad gives the triangles 0-1-2 and 0-2-3. This fits
            // convex polygons.
            for (int k = 1; k + 1 < n; ++k) {
                out.push_back({{points[idx[0]], points[idx[k]], points[idx[k + 1]]}, colours[material], glow[material]});
            }
        }
    }
    return !out.empty();
}

// ---- the scene ----

struct Placed {
    // Points into a Models object and does not own the mesh, so that object must outlive the ships
    // and stay where it is.
    const Mesh* mesh;
    V3 at;         // in the owner's frame
    float yaw = 0; // degrees about y
};

// Owns the meshes, each loaded once and shared by all the places that draw it.
struct Models {
    Mesh hullRed, hull, porthole, bowTip, stern, teak, superstructure, bridge, funnel, mast, gunBig, gunSmall,
        lifeboat, searchlight;
    Mesh lighthouse, crane, warehouse, dock, isle;
    bool Load(const std::filesystem::path& root) {
        const std::filesystem::path m = root / "Model";
        const std::pair<Mesh*, const char*> files[] = {
            {&hullRed, "Block/HullRed.mqo"},   {&hull, "Block/Hull.mqo"},
            {&porthole, "Block/HullPorthole.mqo"}, {&bowTip, "Block/BowTip.mqo"},
            {&stern, "Block/SternRound.mqo"},  {&teak, "Block/TeakDeck.mqo"},
            {&superstructure, "Block/Superstructure.mqo"}, {&bridge, "Block/Bridge.mqo"},
            {&funnel, "Block/Funnel.mqo"},     {&mast, "Block/Mast.mqo"},
            {&gunBig, "Block/Gun36.mqo"},      {&gunSmall, "Block/Gun127.mqo"},
            {&lifeboat, "Block/Lifeboat.mqo"}, {&searchlight, "Block/Searchlight.mqo"},
            {&lighthouse, "Harbor/Lighthouse.mqo"}, {&crane, "Harbor/Crane.mqo"},
            {&warehouse, "Harbor/Warehouse.mqo"}, {&dock, "Doc.mqo"},
            {&isle, "Land/Isle1.mqo"},
        };
        bool ok = true;
        // ReadModel stands before "&& ok" so that it runs even after a failure, and one run
        // reports all the files that cannot be opened.
        for (const auto& f : files) ok = ReadModel(m / f.second, *f.first) && ok;
        return ok;
    }
};

// A ship laid out block by block like the player's designs (one block is 10 units; bow towards +z).
std::vector<Placed> Ship(const Models& m, int length, int beam, bool big) {
    std::vector<Placed> out;
    const int half = beam / 2;
    // Turns grid cells into units. The -5 lift used above deck lowers a piece by half a block:
    // layer 3 then sits at y = 25 instead of 30.
    auto cell = [&](const Mesh& mesh, int x, int layer, int z, float yaw = 0, float lift = 0) {
        out.push_back({&mesh, {x * 10.0f, layer * 10.0f + lift, z * 10.0f}, yaw});
    };
    for (int z = 0; z < length; ++z) {
        // The hull narrows towards the bow. With length 18 and beam 5, rows 16 and 17 are one
        // block wide, rows 14 and 15 three, row 0 at the stern three, and the others five.
        const int fromBow = length - 1 - z;
        int w = half;
        if (fromBow <= 1) w = 0;
        else if (fromBow <= 3 && half > 1) w = half - 1;
        if (z == 0 && half > 1) w = half - 1;
        for (int x = -w; x <= w; ++x) {
            if (fromBow == 0) {
                cell(m.bowTip, x, 1, z);
                cell(m.bowTip, x, 2, z);
                continue;
            }
            // Taken when the stern row is a single block wide, as with a beam of 1; wider sterns
            // get the ordinary stack of hull and deck.
            if (z == 0 && x == 0 && w == 0) {
                cell(m.stern, x, 1, z);
                continue;
            }
            cell(m.hullRed, x, 0, z);
            // Portholes go on the outermost block of each side, in odd rows, so they alternate
            // with plain hull.
            cell((std::abs(x) == w && z % 2 == 1) ? m.porthole : m.hull, x, 1, z);
            cell(m.teak, x, 2, z);
        }
    }
    // Guns fore and aft, the superstructure amidships with bridge, funnels and mast.
    const int mid = length / 2;
    const Mesh& gun = big ? m.gunBig : m.gunSmall;
    cell(gun, 0, 3, length - 4, 0, -5);
    cell(gun, 0, 3, 2, 180, -5);
    if (big) {  // a second gun forward, raised on its own deck house
        for (int x = -(half - 1); x <= half - 1; ++x) cell(m.superstructure, x, 3, length - 6, 0, -5);
        cell(gun, 0, 4, length - 6, 0, -5);
    }
    for (int z = mid - 2; z <= mid + 2; ++z) {
        // The clamp to 0 keeps one column of superstructure on ships with a beam of 3 or less.
        for (int x = -std::max(0, half - 1); x <= std::max(0, half - 1); ++x) cell(m.superstructure, x, 3, z, 0, -5);
    }
    cell(m.bridge, 0, 4, mid + 2, 0, -5);
    cell(m.mast, 0, 5, mid + 2, 0, -5);
    cell(m.funnel, 0, 4, mid, 0, -5);
    cell(m.funnel, 0, 4, mid - 1, 0, -5);
    cell(m.searchlight, 0, 4, mid - 2, 0, -5);
    if (half >= 1) {
        cell(m.lifeboat, -half, 3, mid - 1, 0, -5);
        cell(m.lifeboat, half, 3, mid - 1, 180, -5);
    }
    return out;
}

struct Camera {
    V3 eye, target;
    float fovDegrees = 50;
};

// ---- drawing ----

struct Frame {
    std::vector<V3> colour;
    // Storing the inverse makes 0 mean infinitely far, so clearing to 0 lets any triangle in front
    // of the camera win its first depth test.
    std::vector<float> invDepth;  // 1 / view depth; 0 where nothing was drawn
    Frame() : colour(kWidth * kHeight), invDepth(kWidth * kHeight, 0.0f) {}
};

// Camera axes for looking along +z: right is +x and up is +y. The view must not be straight up or
// down, as right comes from a cross product with the vertical, which vanishes there.
struct View {
    V3 eye, right, up, forward;
    float focal = 1;
    explicit View(const Camera& c) {
        eye = c.eye;
        forward = Unit(c.target - c.eye);
        right = Unit(Cross({0, 1, 0}, forward));
        up = Cross(forward, right);
        // Focal length in pixels, from the vertical angle: 150 / tan(25 degrees) is about 322 for
        // the default 50 degrees.
        focal = (kHeight * 0.5f) / std::tan(c.fovDegrees * 0.5f * 3.14159265f / 180.0f);
    }
    V3 ToView(V3 p) const {
        const V3 d = p - eye;
        return {Dot(d, right), Dot(d, up), Dot(d, forward)};
    }
    // The inverse of the projection in Raster, with screen y growing downwards. Both must use the
    // same focal and centre, or the models would slide against sky and sea.
    V3 Ray(float sx, float sy) const {
        return Unit(forward + right * ((sx - kWidth * 0.5f) / focal) + up * ((kHeight * 0.5f - sy) / focal));
    }
};

// Points towards the sun, about 5 degrees above the horizon and a little to the -x side of the
// fleet's course. Sky, Sea and DrawMesh share it, so glow and lighting agree.
const V3 kSunDir = Unit({-0.25f, 0.09f, 1.0f});
const V3 kSunLight{1.0f, 0.78f, 0.58f};

// A smooth value noise in 0..1.
float Hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float Noise(float x, float y) {
    // Floor rather than a plain cast, so cells continue evenly below zero: -0.3 lies in cell -1 at
    // 0.7. The easing of tx and ty hides the cell borders.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

// The dawn sky in a direction: warm at the horizon, deep blue overhead, the sun just up, thin clouds.
V3 Sky(V3 dir, float time, bool clouds = true) {
    // Directions below the horizon count as level, so callers may pass a slightly negative y.
    const float e = std::max(dir.y, 0.0f);
    const V3 horizon{1.0f, 0.70f, 0.46f}, low{0.86f, 0.62f, 0.58f}, high{0.36f, 0.44f, 0.66f}, zenith{0.13f, 0.19f, 0.37f};
    V3 c = e < 0.08f ? Mix(horizon, low, e / 0.08f) : e < 0.35f ? Mix(low, high, Smooth(0.08f, 0.35f, e))
                                                            : Mix(high, zenith, Smooth(0.35f, 1.0f, e));
    // Powers of the cosine to the sun make the glow: the 8th gives a wide one, the 64th a tight
    // one. At a cosine of 0.99 they are about 0.92 and 0.53.
    const float g = std::max(0.0f, Dot(dir, kSunDir));
    const float g2 = g * g, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8, g64 = g16 * g16 * g16 * g16;
    c = c + V3{1.0f, 0.55f, 0.25f} * (g8 * 0.30f + g64 * 0.45f);
    // The sun's disc: it starts about 1.5 degrees from the centre and is at full strength within
    // about 0.8.
    if (g > 0.99965f) c = Mix(c, {1.0f, 0.95f, 0.80f}, Smooth(0.99965f, 0.9999f, g));
    // The limit keeps the divisions by e below bounded, and amount fades in from the same 0.015,
    // so the clouds have no visible lower edge.
    if (clouds && e > 0.015f) {
        // Projects the direction onto a flat layer overhead, which crowds the clouds towards the
        // horizon. The factors 0.35 and 1.4 stretch them four times longer along x, and time
        // drifts them sideways.
        const float u = dir.x / e * 0.35f + time * 0.015f, v = dir.z / e * 1.4f;
        const float n = Noise(u, v) * 0.65f + Noise(u * 2.7f, v * 2.3f) * 0.35f;
        const float amount = Smooth(0.52f, 0.82f, n) * Smooth(0.015f, 0.12f, e) * 0.8f;
        const V3 lit = Mix(V3{0.95f, 0.58f, 0.52f}, V3{1.0f, 0.82f, 0.60f}, Clamp01(g8 * 3));
        c = Mix(c, lit, amount);
    }
    return c;
}

// The cloudless horizon colour in the same compass direction. Sea and DrawMesh both fade to it, so
// far water and far ships melt into the sky behind them.
V3 Haze(V3 dir) { return Sky(Unit({dir.x, 0.0f, dir.z}), 0, false); }

// The sea where the ray meets it (dir.y < 0): a swell that bends the reflected sky, darker water below.
V3 Sea(V3 eye, V3 dir, float time) {
    const float t = eye.y / -dir.y;
    const V3 p = eye + dir * t;
    // Flattens the swell with distance, to half at 700 units, since far waves smaller than a pixel
    // would flicker from frame to frame.
    const float amp = 1.0f / (1.0f + t / 700.0f);
    // dx and dz are slopes of the surface, summed from waves of different length and speed. The
    // surface itself stays flat; just the normal tilts.
    const float dx = amp * (0.09f * std::cos(p.x * 0.045f + time * 1.2f) + 0.06f * std::cos((p.x * 0.6f + p.z * 0.8f) * 0.08f + time * 1.7f) +
                            0.04f * std::cos((p.x * 0.9f - p.z * 0.4f) * 0.21f + time * 2.3f));
    const float dz = amp * (0.08f * std::cos(p.z * 0.05f + time * 1.0f) + 0.06f * std::cos((p.x * 0.6f + p.z * 0.8f) * 0.08f + time * 1.7f) +
                            0.05f * std::cos((p.z * 0.8f + p.x * 0.3f) * 0.17f + time * 2.1f));
    const V3 n = Unit({-dx, 1.0f, -dz});
    V3 r = dir - n * (2.0f * Dot(dir, n));
    // A tilted normal can send the reflection below the horizon; it is lifted so that the water
    // mirrors sky there.
    if (r.y < 0.01f) r.y = 0.01f;
    const float cosi = Clamp01(-Dot(dir, n));
    // Schlick's approximation of the Fresnel effect: 3 percent reflection looking straight down,
    // rising to full at a grazing angle.
    const float f = 0.03f + 0.97f * std::pow(1.0f - cosi, 5.0f);
    const V3 water{0.04f, 0.11f, 0.16f};
    V3 c = Mix(water + V3{0.10f, 0.06f, 0.04f} * Clamp01(Dot(n, kSunDir)), Sky(Unit(r), time, false), std::min(1.0f, f * 1.1f));
    return Mix(c, Haze(dir), 1.0f - std::exp(-t / 9000.0f));
}

// Overwrites the whole colour buffer, so that needs no clearing between frames. It writes no
// depth, which leaves every later triangle free to cover it.
void Background(Frame& f, const View& v, float time) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const V3 dir = v.Ray(x + 0.5f, y + 0.5f);
            // The small margin keeps nearly level rays out of Sea, where the distance grows
            // without limit as dir.y nears zero.
            f.colour[static_cast<std::size_t>(y) * kWidth + x] = dir.y < -0.0005f ? Sea(v.eye, dir, time) : Sky(dir, time);
        }
    }
}

// One triangle in view space (all corners in front of the near plane), flat colour, depth tested.
void Raster(Frame& f, const View& v, const V3 c[3], V3 colour, float alpha) {
    float sx[3], sy[3], iz[3];
    for (int i = 0; i < 3; ++i) {
        // Inverse depth, unlike depth, varies linearly across the screen, so the plain weighted
        // sum of the corners further down is exact.
        iz[i] = 1.0f / c[i].z;
        sx[i] = kWidth * 0.5f + c[i].x * iz[i] * v.focal;
        sy[i] = kHeight * 0.5f - c[i].y * iz[i] * v.focal;
    }
    // Twice the signed area. Dividing the weights by it cancels the sign, so both windings are
    // drawn; edge-on triangles are dropped before the division.
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-6f) return;
    // The box is cut to the frame. For a triangle wholly outside, the start passes the end and the
    // loops do nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(kWidth - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(kHeight - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    const float inv = 1.0f / area;
    for (int y = y0; y <= y1; ++y) {
        const float py = y + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f;
            const float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) * inv;
            const float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) * inv;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * iz[0] + w1 * iz[1] + w2 * iz[2];
            const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
            // Larger means nearer: depth 100 stores 0.01 and beats 0.005 for depth 200. On a tie
            // the pixel drawn first stays.
            if (z <= f.invDepth[at]) continue;
            if (alpha >= 1.0f) {
                f.invDepth[at] = z;
                f.colour[at] = colour;
            } else {
                // Blended pixels leave the depth alone, so they do not hide what is drawn later.
                // What should show through them must already be in the frame.
                f.colour[at] = Mix(f.colour[at], colour, alpha);
            }
        }
    }
}

// Clips against the near plane and draws.
void DrawTri(Frame& f, const View& v, const V3 world[3], V3 colour, float alpha = 1.0f) {
    constexpr float kNear = 1.0f;
    V3 c[3];
    int inside = 0;
    for (int i = 0; i < 3; ++i) {
        c[i] = v.ToView(world[i]);
        inside += c[i].z > kNear;
    }
    if (inside == 3) {
        Raster(f, v, c, colour, alpha);
        return;
    }
    if (inside == 0) return;
    // Cutting a triangle with one plane leaves three corners, or four when two of its corners are
    // inside.
    V3 poly[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const V3 a = c[i], b = c[(i + 1) % 3];
        if (a.z > kNear) poly[n++] = a;
        // Adds the point where the edge crosses the plane. From z = 3 to z = -1 the factor is (1 -
        // 3) / (-1 - 3) = 0.5. The ends lie on different sides, so the divisor is not zero.
        if ((a.z > kNear) != (b.z > kNear)) poly[n++] = a + (b - a) * ((kNear - a.z) / (b.z - a.z));
    }
    for (int k = 1; k + 1 < n; ++k) {
        const V3 t[3] = {poly[0], poly[k], poly[k + 1]};
        Raster(f, v, t, colour, alpha);
    }
}

struct Pose {
    V3 at;
    float yaw = 0, pitch = 0, roll = 0;  // degrees
    // Turns about the local origin first and moves last. A yaw of 90 takes +z to +x, and a
    // positive pitch lowers the +z end, the bow of a ship.
    V3 Apply(V3 p) const {
        const float y = yaw * 3.14159265f / 180, pt = pitch * 3.14159265f / 180, r = roll * 3.14159265f / 180;
        // roll about z, pitch about x, then yaw about y
        V3 q{p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r), p.z};
        q = {q.x, q.y * std::cos(pt) - q.z * std::sin(pt), q.y * std::sin(pt) + q.z * std::cos(pt)};
        q = {q.x * std::cos(y) + q.z * std::sin(y), q.y, -q.x * std::sin(y) + q.z * std::cos(y)};
        return q + at;
    }
};

// Lit by the low sun and the sky, fading into the haze with distance.
void DrawMesh(Frame& f, const View& v, const Mesh& mesh, const Pose& outer, const Pose& inner) {
    for (const Tri& t : mesh) {
        V3 w[3];
        // Inner places a block in its ship and outer places the ship in the world; swapping them
        // would swing blocks about the wrong origin.
        for (int i = 0; i < 3; ++i) w[i] = outer.Apply(inner.Apply(t.p[i]));
        V3 n = Unit(Cross(w[1] - w[0], w[2] - w[0]));
        const V3 centre = (w[0] + w[1] + w[2]) * (1.0f / 3.0f);
        // Normals are turned to face the eye, so lighting does not depend on the winding of the
        // model's faces.
        if (Dot(n, v.eye - centre) < 0) n = n * -1.0f;
        V3 c = t.colour;
        if (!t.glows) {
            const float sun = std::max(0.0f, Dot(n, kSunDir));
            const float sky = 0.5f + 0.5f * n.y;
            // Cool skylight, doubled from faces looking down to faces looking up, plus warm
            // sunlight by angle. Sums above 1 are allowed here and limited in ToColourBytes.
            c = Mul(c, V3{0.30f, 0.30f, 0.40f} * (0.6f + 0.6f * sky) + kSunLight * (sun * 1.05f));
        }
        const V3 toward = centre - v.eye;
        const float dist = std::sqrt(Dot(toward, toward));
        // About 63 percent haze at 5000 units. Lamps fade too, as this comes after the unlit case.
        c = Mix(c, Haze(Unit(toward)), 1.0f - std::exp(-dist / 5000.0f));
        DrawTri(f, v, w, c);
    }
}

// ---- the shot ----

struct Key {
    float t;
    V3 eye, target;
};

// Catmull-Rom through the keys, so that the camera glides.
Camera CameraAt(const std::vector<Key>& keys, float t) {
    std::size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].t <= t) ++i;
    // The first and last keys stand in for the missing neighbours at the ends of the path.
    const Key& a = keys[i == 0 ? 0 : i - 1];
    const Key& b = keys[i];
    const Key& c = keys[i + 1];
    const Key& d = keys[std::min(i + 2, keys.size() - 1)];
    // Position within the segment: at 10 s, between the keys at 7 and 13, u is 0.5. Clamping holds
    // the end keys for times outside the path.
    const float u = Clamp01((t - b.t) / (c.t - b.t));
    auto spline = [u](V3 p0, V3 p1, V3 p2, V3 p3) {
        const float u2 = u * u, u3 = u2 * u;
        return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) * 0.5f;
    };
    return {spline(a.eye, b.eye, c.eye, d.eye), spline(a.target, b.target, c.target, d.target)};
}

struct FleetShip {
    std::vector<Placed> blocks;
    float lane = 0;    // x of its course
    float start = 0;   // z at time 0
    float speed = 0;   // units a second along +z
    // Shifts the sine waves of bobbing, pitching and rolling, so the ships do not move in step.
    float phase = 0;
};

// Gives floats from 0 to 255. An input of 1 maps to exactly 255, 0.5 is raised to about 142, and
// brighter values are cut off.
V3 ToColourBytes(V3 c) {
    // A gentle filmic shoulder so the sun does not clip hard.
    auto tone = [](float v) { return 255.0f * Clamp01(v / (1.0f + 0.25f * v) * 1.25f); };
    return {tone(c.x), tone(c.y), tone(c.z)};
}

}  // namespace

// Returns 0 on success and -1 on failure. Models and font are opened first, so a failure there
// leaves the Mov folder untouched.
int GenerateMovie(const std::filesystem::path& mediaRoot) {
    Models models;
    if (!models.Load(mediaRoot)) return -1;
    if (text::OpenFont() != 0) return -1;

    // The fleet in line ahead, leaving the harbor (z < 0) for the open sea and the sunrise (+z).
    std::vector<FleetShip> fleet = {
        {Ship(models, 18, 5, true), 0, -260, 16, 0.0f},
        {Ship(models, 14, 3, false), 0, -560, 16, 1.3f},
        {Ship(models, 18, 5, true), 0, -860, 16, 2.1f},
        {Ship(models, 12, 3, false), 0, -1120, 16, 0.7f},
    };
    // Harbor behind, the lighthouse at the mouth, an island far ahead.
    struct Still {
        const Mesh* mesh;
        Pose pose;
    };
    const std::vector<Still> stills = {
        {&models.dock, {{-1200, -14, -1500}, 90}},
        {&models.warehouse, {{-560, 0, -900}, 90}},
        {&models.warehouse, {{-560, 0, -1150}, 90}},
        {&models.crane, {{-430, 0, -760}, 90}},
        {&models.crane, {{-430, 0, -1040}, 90}},
        {&models.lighthouse, {{170, 0, 60}, 0}},
        {&models.isle, {{2600, -30, 9000}, 30}},
        {&models.isle, {{-5200, -30, 12000}, 200}},
    };
    // Times must rise for CameraAt, and eye heights must stay above 0 for Sea. The last key lies
    // at the end of the movie, so the camera keeps moving until then.
    const std::vector<Key> keys = {
        {0.0f, {-260, 260, -1500}, {40, 0, -400}},
        {7.0f, {-200, 140, -900}, {20, 20, -420}},
        {13.0f, {150, 26, -520}, {0, 20, -200}},
        {19.0f, {170, 30, -40}, {0, 25, 40}},
        {24.0f, {-60, 60, 380}, {0, 20, 60}},
        {kTitleAt, {-30, 60, 620}, {-120, 70, 2400}},
        {static_cast<float>(kSeconds), {-20, 60, 700}, {-140, 80, 2600}},
    };

    // The sound track: the title march from its start, fading out at the end.
    const audio::Stereo march = audio::TitleMarch();
    const int rate = audio::kRate;
    const std::size_t soundFrames = static_cast<std::size_t>(kSeconds * rate);
    // Interleaved left and right, zeroed beforehand, so a march shorter than the movie ends in
    // silence.
    std::vector<std::int16_t> sound(soundFrames * 2, 0);
    for (std::size_t i = 0; i < soundFrames && i < march.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // Rises over 1.5 s like the picture and falls over the last 3 s: at 34.5 s the gain is 0.8
        // * 0.5 = 0.4.
        const float gain = 0.8f * Clamp01(t / 1.5f) * Clamp01((static_cast<float>(kSeconds) - t) / 3.0f);
        // Clamped before scaling, since a value beyond 1 would not fit in 16 bits.
        sound[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(march.l[i] * gain, -1.0f, 1.0f) * 32767.0f));
        sound[2 * i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(march.r[i] * gain, -1.0f, 1.0f) * 32767.0f));
    }

    // The title card, drawn once.
    Image title(kWidth, kHeight);
    text::Style big;
    big.px = 64;
    big.bold = 1.2f;
    big.spacing = 6;
    text::Look look;
    look.fill = draw::Vertical(100, 170, draw::Rgb(255, 246, 222), draw::Rgb(236, 190, 120));
    look.edge = draw::Rgb(60, 30, 20, 0.9f);
    look.edgeWidth = 2.5f;
    look.shadow = draw::Rgb(0, 0, 0, 0.5f);
    look.shadowOffset = 3;
    text::DrawCentred(title, "ゼルヴァ改", kWidth * 0.5f, 104, big, look);

    const std::filesystem::path out = mediaRoot / "Mov" / "ゼルヴァ_開幕.ogv";
    std::filesystem::create_directories(out.parent_path());
    // Written under a temporary name and renamed after a successful Close, so a run that breaks
    // off does not leave half a movie under the final name.
    const std::filesystem::path part = out.string() + ".part";
    movie::WriterOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.fpsNumerator = kFps;
    options.quality = 40;
    options.soundRate = rate;
    options.soundQuality = 0.1f;
    movie::Writer writer;
    if (!writer.Open(part.string(), options)) {
        std::fprintf(stderr, "zvmedia: Mov/ゼルヴァ_開幕.ogv: %s\n", writer.Error().c_str());
        return -1;
    }
    // The length is counted in left-right pairs, not in single samples.
    writer.AddSound(sound.data(), static_cast<int>(soundFrames));

    Frame frame;
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kWidth) * kHeight);
    const int total = static_cast<int>(kSeconds * kFps);
    for (int n = 0; n < total; ++n) {
        // Time comes from the frame number, so the speed of rendering has no influence on the
        // motion.
        const float time = static_cast<float>(n) / kFps;
        const View view(CameraAt(keys, time));
        std::fill(frame.invDepth.begin(), frame.invDepth.end(), 0.0f);
        Background(frame, view, time);
        // The harbor comes before the wakes, because the foam blends with whatever colour is
        // already there.
        for (const Still& s : stills) DrawMesh(frame, view, *s.mesh, s.pose, Pose{});
        for (const FleetShip& ship : fleet) {
            const float z = ship.start + ship.speed * time;
            // Sunk by 12 units, a little more than one block, so the red layer lies below the
            // waterline. Pitch and roll stay within 0.8 and 1.2 degrees.
            const Pose pose{{ship.lane, -12.0f + 0.8f * std::sin(time * 1.1f + ship.phase), z}, 0,
                            0.8f * std::sin(time * 0.9f + ship.phase), 1.2f * std::sin(time * 0.7f + ship.phase * 1.7f)};
            // The wake: a widening band of foam astern.
            for (int k = 0; k < 6; ++k) {
                // Six strips of 40 units start 10 behind the ship's origin. The far width of a
                // strip is the near width of the next, so they join without a gap, from 8 to 50 on
                // either side.
                const float z0 = z - 10.0f - k * 40.0f, z1 = z0 - 40.0f;
                const float w0 = 8.0f + k * 7.0f, w1 = w0 + 7.0f;
                // Just above the water plane, at y = 0.3.
                const V3 a{ship.lane - w0, 0.3f, z0}, b{ship.lane + w0, 0.3f, z0}, c{ship.lane + w1, 0.3f, z1},
                    d{ship.lane - w1, 0.3f, z1};
                const V3 t1[3] = {a, b, c}, t2[3] = {a, c, d};
                // Foam thins from 0.3 in the first strip to 0.05 in the sixth.
                const float alpha = 0.3f * (1.0f - k / 6.0f);
                DrawTri(frame, view, t1, {0.92f, 0.86f, 0.80f}, alpha);
                DrawTri(frame, view, t2, {0.92f, 0.86f, 0.80f}, alpha);
            }
            for (const Placed& p : ship.blocks) DrawMesh(frame, view, *p.mesh, pose, Pose{p.at, p.yaw});
        }
        // Fades: in from black, the title over the last seconds, out at the very end.
        const float fadeIn = Clamp01(time / 1.5f);
        const float titleIn = Smooth(static_cast<float>(kTitleAt), static_cast<float>(kTitleAt) + 2.0f, time);
        const float fadeOut = Clamp01((static_cast<float>(kSeconds) - time) / 1.0f);
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            // Fades scale the bytes after the tone curve, so they run evenly to black.
            V3 c = ToColourBytes(frame.colour[i]) * (fadeIn * fadeOut);
            const std::uint8_t* t = &title.rgba[i * 4];
            // The card's own alpha times its fade. The title colours skip the tone curve and keep
            // the values they were drawn with.
            const float a = t[3] / 255.0f * titleIn * fadeOut;
            if (a > 0) c = Mix(c, V3{float(t[0]), float(t[1]), float(t[2])} * fadeOut, a);
            // Packed as red, green, blue from the high byte down. The values lie within 0 to 255,
            // so no channel spills into its neighbour.
            rgb[i] = static_cast<std::uint32_t>(std::lround(c.x)) << 16 | static_cast<std::uint32_t>(std::lround(c.y)) << 8 |
                     static_cast<std::uint32_t>(std::lround(c.z));
        }
        // A refused frame ends the loop early; the result of Close below then decides whether the
        // file is kept.
        if (!writer.AddFrame(rgb.data())) break;
    }
    if (!writer.Close()) {
        std::fprintf(stderr, "zvmedia: Mov/ゼルヴァ_開幕.ogv: %s\n", writer.Error().c_str());
        std::filesystem::remove(part);
        return -1;
    }
    // With an error code the rename reports failure here instead of throwing.
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec) {
        std::fprintf(stderr, "zvmedia: Mov/ゼルヴァ_開幕.ogv cannot be written: %s\n", ec.message().c_str());
        return -1;
    }
    return 0;
}

}  // namespace media
