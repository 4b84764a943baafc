// Matrix helpers for the kit's plain 3D types, on GLM.
#include "kit/math3d.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>

namespace kit {
namespace {

// Does the matrix work through GLM. ToGlm and FromGlm copy the sixteen floats unchanged, as both
// sides store column after column; the builders fill in an identity matrix.
glm::mat4 ToGlm(const Mat4& m) { return glm::make_mat4(m.m); }

Mat4 FromGlm(const glm::mat4& g) {
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(g), sizeof out.m);
    return out;
}

}  // namespace

Mat4 Multiply(const Mat4& a, const Mat4& b) { return FromGlm(ToGlm(a) * ToGlm(b)); }

// w = 1 lets the translation count. The result is not divided by its w, so a projection matrix
// gives undivided coordinates.
Vec3 TransformPoint(const Mat4& m, Vec3 p) {
    const glm::vec4 r = ToGlm(m) * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x, r.y, r.z};
}

// w = 0 leaves the translation out; any scaling in m still changes the length.
Vec3 TransformDirection(const Mat4& m, Vec3 d) {
    const glm::vec4 r = ToGlm(m) * glm::vec4(d.x, d.y, d.z, 0.0f);
    return {r.x, r.y, r.z};
}

Mat4 Translation(Vec3 t) {
    Mat4 out;
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    return out;
}

Mat4 Scaling(Vec3 s) {
    Mat4 out;
    out.m[0] = s.x;
    out.m[5] = s.y;
    out.m[10] = s.z;
    return out;
}

Mat4 RotationXYZ(Vec3 a) {
    const float cx = std::cos(a.x), sx = std::sin(a.x);
    const float cy = std::cos(a.y), sy = std::sin(a.y);
    const float cz = std::cos(a.z), sz = std::sin(a.z);
    // Rx first, then Ry, then Rz: R = Rz * Ry * Rx (column vectors).
    glm::mat4 rx(1.0f), ry(1.0f), rz(1.0f);
    // GLM indexes [column][row]: rx[1][2] is column 1, row 2, so a positive quarter turn about x
    // takes y to z.
    rx[1][1] = cx; rx[1][2] = sx; rx[2][1] = -sx; rx[2][2] = cx;
    ry[0][0] = cy; ry[0][2] = -sy; ry[2][0] = sy; ry[2][2] = cy;
    rz[0][0] = cz; rz[0][1] = sz; rz[1][0] = -sz; rz[1][1] = cz;
    return FromGlm(rz * ry * rx);
}

bool Invert(const Mat4& m, Mat4& out) {
    const glm::mat4 g = ToGlm(m);
    const float det = glm::determinant(g);
    // Negated so that a NaN determinant is refused too; out is then untouched. A uniform scale of
    // 1e-7 already fails, with a determinant near 1e-21.
    if (!(std::abs(det) > 1e-20f)) return false;
    out = FromGlm(glm::inverse(g));
    return true;
}

}  // namespace kit
