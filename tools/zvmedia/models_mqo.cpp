// Model documents written from code: the text of a document and of its ".anim" file.
#include "models_mqo.h"

#include <cmath>
#include <cstdio>

#include "files.h"

namespace media::mqo {

namespace {

// Collects materials, objects and key frames in memory and turns them into the text of a model and
// its animation. Faces enter through Object::Poly or PolyUvToward, which choose the corner order,
// or straight through PolyUv; all three end in PolyUv, where Point merges equal corners. Faces
// refer to points and materials by index, so both lists only grow. Document::Text then writes
// everything in the order it was added, and WriteModel stores the result.
constexpr float kPi = 3.14159265f;

Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Sums the cross products of the triangles fanned from corner 0. The length is twice the area and
// is left unnormalised, since callers use only the sign and the relative sizes. A unit square
// taken anticlockwise in x-y gives (0, 0, 2); fewer than three corners give zero.
Vec FanNormal(const std::vector<Vec>& c) {
    Vec n;
    for (std::size_t i = 1; i + 1 < c.size(); ++i) n = n + Cross(c[i] - c[0], c[i + 1] - c[0]);
    return n;
}

// Positive angles carry y towards z (axis 0), z towards x (axis 1) and x towards y (axis 2). Any
// other axis leaves the identity.
Xf Rot(float degrees, int axis) {
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    Xf x;
    if (axis == 0) x = Xf{{1, 0, 0, 0, c, -s, 0, s, c}, {}};
    if (axis == 1) x = Xf{{c, 0, s, 0, 1, 0, -s, 0, c}, {}};
    if (axis == 2) x = Xf{{c, -s, 0, s, c, 0, 0, 0, 1}, {}};
    return x;
}

// Nothing is escaped, so names and texture paths must not contain a double quote.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

Vec Xf::Turn(Vec p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
            m[6] * p.x + m[7] * p.y + m[8] * p.z};
}
Vec Xf::Apply(Vec p) const { return Turn(p) + t; }

Xf Move(float x, float y, float z) { return Xf{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {x, y, z}}; }
Xf RotX(float degrees) { return Rot(degrees, 0); }
Xf RotY(float degrees) { return Rot(degrees, 1); }
Xf RotZ(float degrees) { return Rot(degrees, 2); }

// Applying the result equals o.Apply(i.Apply(p)), so the inner offset has to go through the outer
// rotation as well. Move(5, 0, 0) * RotZ(90) leaves the origin at (5, 0, 0), but RotZ(90) *
// Move(5, 0, 0) puts it at (0, 5, 0).
Xf operator*(const Xf& o, const Xf& i) {
    Xf r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += o.m[row * 3 + k] * i.m[k * 3 + col];
            r.m[row * 3 + col] = s;
        }
    }
    r.t = o.Apply(i.t);
    return r;
}

std::string Num(float v) {
    // NaN and infinity would print as words, not numbers, so they are written as zero.
    if (!std::isfinite(v)) v = 0;
    // The largest float has 39 digits before the point; with sign, point, four decimals and
    // terminator it still fits.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    std::string s = buf;
    // A tiny negative such as -0.00001 rounds to this text; folding it keeps one spelling of zero.
    if (s == "-0.0000") s = "0.0000";
    return s;
}

int Object::Point(Vec p) {
    // Rounded to the written precision, so points that print alike are one point.
    auto r = [](float v) { return std::round(v * 10000.0f) / 10000.0f + 0.0f; };
    const auto key = std::make_tuple(r(p.x), r(p.y), r(p.z));
    const auto it = index.find(key);
    if (it != index.end()) return it->second;
    // The first point is stored unrounded and later ones with the same key reuse its index:
    // 1.00001 and 1.00002 share one entry. Points pushed into the list directly would miss the
    // index and never be shared.
    points.push_back(p);
    const int i = static_cast<int>(points.size()) - 1;
    index.emplace(key, i);
    return i;
}

void Object::Poly(const std::vector<Vec>& corners, int material, Vec inside, bool inward) {
    if (corners.size() < 3) return;
    std::vector<Vec> c = corners;
    Vec centre;
    for (const Vec& p : c) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(c.size()));
    const Vec n = FanNormal(c);
    // A face with no area, or one level with `inside`, gives zero and counts as facing out, so its
    // order is kept unless `inward` is set.
    const bool facesOut = Dot(n, centre - inside) >= 0;
    // Reverses when the facing is the opposite of what was asked. Ground corners (0,0,0), (1,0,0),
    // (1,0,1) have a normal along -y; with `inside` far below they face the wrong way and are
    // turned over.
    if (facesOut == inward) c.assign(corners.rbegin(), corners.rend());
    // Planar UVs on the two axes the face spreads over most.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    std::vector<float> uv;
    for (const Vec& p : c) {
        float u = 0, v = 0;
        // The axis of the largest normal component is dropped, with ties going to y, then x. On a
        // floor with the default scale of 10, the point (25, 3, 5) gets UV (2.5, 0.5). On walls v
        // is -y, so the texture's top is up.
        if (ay >= ax && ay >= az) u = p.x, v = p.z;
        else if (ax >= az) u = p.z, v = -p.y;
        else u = p.x, v = -p.y;
        uv.push_back(u / uvScale);
        uv.push_back(v / uvScale);
    }
    PolyUv(c, material, uv);
}

void Object::PolyUvToward(const std::vector<Vec>& corners, int material, const std::vector<float>& uv, Vec toward) {
    if (corners.size() < 3) return;
    Vec centre;
    for (const Vec& p : corners) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(corners.size()));
    if (Dot(FanNormal(corners), toward - centre) >= 0) {
        PolyUv(corners, material, uv);
        return;
    }
    std::vector<Vec> c(corners.rbegin(), corners.rend());
    std::vector<float> u;
    // UV pairs are reversed along with the corners but keep u before v: {0,0, 1,0, 1,1} becomes
    // {1,1, 1,0, 0,0}. Missing values become zero.
    for (std::size_t i = corners.size(); i-- > 0;) {
        u.push_back(i * 2 < uv.size() ? uv[i * 2] : 0.0f);
        u.push_back(i * 2 + 1 < uv.size() ? uv[i * 2 + 1] : 0.0f);
    }
    PolyUv(c, material, u);
}

void Object::PolyUv(const std::vector<Vec>& corners, int material, const std::vector<float>& uv) {
    Face f;
    f.material = material;
    for (const Vec& p : corners) f.v.push_back(Point(p));
    f.uv = uv;
    // Pads with zeros or cuts the list to exactly two numbers a corner, so the V and UV lists
    // written by Text agree.
    f.uv.resize(corners.size() * 2, 0.0f);
    faces.push_back(std::move(f));
}

int Document::AddMaterial(const std::string& name, Colour col, float emi, const std::string& tex, float spc,
                          float power) {
    Material m;
    m.name = name;
    m.col = col;
    m.emi = emi;
    m.tex = tex;
    m.spc = spc;
    m.power = power;
    materials.push_back(m);
    // The index is the position in the written list, which is what M(...) refers to. Names are not
    // compared, so adding the same name twice makes two materials.
    return static_cast<int>(materials.size()) - 1;
}

int Document::AddUnlit(const std::string& name, Colour col, const std::string& tex) {
    const int i = AddMaterial(name, col, 1.0f, tex);
    materials[i].dif = 0.0f;
    materials[i].amb = 0.0f;
    return i;
}

// Order matters: an object's parent is found from the depths of those before it, so children must
// follow their parent directly or after its other descendants.
Object& Document::Add(const std::string& name, int depth) {
    objects.emplace_back();
    objects.back().name = name;
    objects.back().depth = depth;
    return objects.back();
}

void Document::Marker(const std::string& name, Vec p, int depth) {
    Object& o = Add(name, depth);
    // One point and no faces: it marks a place without drawing anything.
    o.Point(p);
}

std::string Document::Text() const {
    std::string s = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    // Counts stand before their blocks and come from the same vectors as the lines that follow, so
    // the two cannot differ.
    s += "Material " + std::to_string(materials.size()) + " {\r\n";
    for (const Material& m : materials) {
        s += "\t" + Quote(m.name) + " col(" + Num(m.col.r) + " " + Num(m.col.g) + " " + Num(m.col.b) + " " +
             Num(m.col.a) + ") dif(" + Num(m.dif) + ") amb(" + Num(m.amb) + ") emi(" + Num(m.emi) + ") spc(" +
             Num(m.spc) + ") power(" + Num(m.power) + ")";
        if (!m.tex.empty()) s += " tex(" + Quote(m.tex) + ")";
        s += "\r\n";
    }
    s += "}\r\n";
    for (const Object& o : objects) {
        s += "Object " + Quote(o.name) + " {\r\n";
        s += "\tdepth " + std::to_string(o.depth) + "\r\n";
        s += std::string("\tvisible ") + (o.visible ? "15" : "0") + "\r\n";
        s += std::string("\tshading ") + (o.smooth ? "1" : "0") + "\r\n";
        s += "\tfacet " + Num(o.facet) + "\r\n";
        s += "\tvertex " + std::to_string(o.points.size()) + " {\r\n";
        for (const Vec& p : o.points) s += "\t\t" + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + "\r\n";
        s += "\t}\r\n";
        s += "\tface " + std::to_string(o.faces.size()) + " {\r\n";
        for (const Face& f : o.faces) {
            s += "\t\t" + std::to_string(f.v.size()) + " V(";
            for (std::size_t i = 0; i < f.v.size(); ++i) s += (i ? " " : "") + std::to_string(f.v[i]);
            s += ") M(" + std::to_string(f.material) + ") UV(";
            for (std::size_t i = 0; i < f.uv.size(); ++i) s += (i ? " " : "") + Num(f.uv[i]);
            s += ")\r\n";
        }
        s += "\t}\r\n}\r\n";
    }
    s += "Eof\r\n";
    return s;
}

namespace {
std::string AnimName(const std::string& n) {
    // Quotes are added only for a space, a tab or '#', so plain names stay bare.
    return n.find_first_of(" \t#") == std::string::npos ? n : "\"" + n + "\"";
}
std::string Triple(Vec v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }
}  // namespace

void Anim::Pivot(const std::string& object, Vec p) { text += "pivot " + AnimName(object) + " " + Triple(p) + "\n"; }

void Anim::Begin(const std::string& name, float total) { text += "anim " + AnimName(name) + " " + Num(total) + "\n"; }

// Lines are appended in call order, so keys belong after the Begin of their animation. A zero move
// or turn is left out: a rest pose at time 0 is just the name and 0.0000.
void Anim::Key(const std::string& object, float time, Vec move, Vec turn, bool hide) {
    text += "key " + AnimName(object) + " " + Num(time);
    if (move.x != 0 || move.y != 0 || move.z != 0) text += " move " + Triple(move);
    if (turn.x != 0 || turn.y != 0 || turn.z != 0) text += " turn " + Triple(turn);
    if (hide) text += " hide";
    text += "\n";
}

int WriteModel(const std::filesystem::path& mediaRoot, const std::string& relative, const Document& doc,
               const Anim* anim) {
    if (WriteBytes(mediaRoot, "Model/" + relative + ".mqo", doc.Text()) != 0) return -1;
    // Runs only once the model is written; if this write fails, -1 is returned but the .mqo file
    // stays.
    if (anim && !anim->text.empty() && WriteBytes(mediaRoot, "Model/" + relative + ".anim", anim->text) != 0) {
        return -1;
    }
    return 0;
}

}  // namespace media::mqo
