// Camera matrices of the kit's left-handed world, its view frustum and the world/screen conversions.
#include "kit/view3d.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>

namespace kit {
namespace {

Mat4 FromGlm(const glm::mat4& g) {
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(g), sizeof out.m);
    return out;
}

// The camera as matrices in float or double; one recipe for both so that they agree.
template <typename T>
void BuildMatrices(const View3D& v, glm::mat<4, 4, T>& view, glm::mat<4, 4, T>& projection) {
    using V3 = glm::vec<3, T>;
    const V3 eye(v.eye.x, v.eye.y, v.eye.z);
    V3 target(v.target.x, v.target.y, v.target.z);
    if (glm::length(target - eye) < T(1e-6)) target = eye + V3(0, 0, 1);
    V3 up(0, 1, 0);
    // Looking straight up or down: take z as the screen's up so the view stays defined.
    if (glm::length(glm::cross(glm::normalize(target - eye), up)) < T(1e-6)) up = V3(0, 0, 1);
    const T nearPlane = v.nearPlane > 0.0f ? T(v.nearPlane) : T(1);
    const T farPlane = T(v.farPlane) > nearPlane ? T(v.farPlane) : nearPlane + T(1);
    const T fov = v.fovY > 0.0f && v.fovY < 3.1f ? T(v.fovY) : T(1.0471975511965976);
    view = glm::lookAtLH(eye, target, up);
    projection = glm::perspectiveLH_NO(fov, T(kScreenWidth) / T(kScreenHeight), nearPlane, farPlane);
}

}  // namespace

void UpdateView(View3D& v) {
    glm::mat4 view, projection;
    BuildMatrices<float>(v, view, projection);
    v.view = FromGlm(view);
    v.projection = FromGlm(projection);
    v.viewProjection = FromGlm(projection * view);
}

Frustum MakeFrustum(const Mat4& vp) {
    // Rows of the column-major matrix; each plane is row 3 plus or minus one of the others.
    auto row = [&](int r, int c) { return vp.m[c * 4 + r]; };
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const int r = i / 2;
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        float len = 0.0f;
        for (int c = 0; c < 4; ++c) f.plane[i][c] = row(3, c) + sign * row(r, c);
        for (int c = 0; c < 3; ++c) len += f.plane[i][c] * f.plane[i][c];
        len = std::sqrt(len);
        if (len > 0.0f)
            for (int c = 0; c < 4; ++c) f.plane[i][c] /= len;
    }
    return f;
}

bool SphereOutside(const Frustum& f, Vec3 c, float radius) {
    for (const auto& p : f.plane) {
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return true;
    }
    return false;
}

bool BoxOutside(const Frustum& f, Vec3 mn, Vec3 mx) {
    for (const auto& p : f.plane) {
        bool allOut = true;
        for (int i = 0; i < 8 && allOut; ++i) {
            const Vec3 c{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
            allOut = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < 0.0f;
        }
        if (allOut) return true;
    }
    return false;
}

Vec3 WorldToScreen(const View3D& v, Vec3 world) {
    glm::dmat4 view, projection;
    BuildMatrices<double>(v, view, projection);
    const glm::dvec4 clip = projection * view * glm::dvec4(world.x, world.y, world.z, 1.0);
    if (!(clip.w > 0.0)) return {-1.0f, -1.0f, -1.0f};  // behind the eye
    const glm::dvec3 ndc = glm::dvec3(clip) / clip.w;
    return {float((ndc.x + 1.0) / 2.0 * kScreenWidth), float((1.0 - ndc.y) / 2.0 * kScreenHeight),
            float((ndc.z + 1.0) / 2.0)};
}

Vec3 ScreenToWorld(const View3D& v, Vec3 screen) {
    glm::dmat4 view, projection;
    BuildMatrices<double>(v, view, projection);
    const glm::dvec4 ndc(double(screen.x) / kScreenWidth * 2.0 - 1.0, 1.0 - double(screen.y) / kScreenHeight * 2.0,
                         double(screen.z) * 2.0 - 1.0, 1.0);
    const glm::dvec4 p = glm::inverse(projection * view) * ndc;
    if (!(std::abs(p.w) > 1e-300)) return v.eye;
    return {float(p.x / p.w), float(p.y / p.w), float(p.z / p.w)};
}

void CameraAxes(const View3D& v, Vec3& right, Vec3& up, Vec3& forward) {
    // The rows of the view matrix are the camera's axes in the world.
    const float* m = v.view.m;
    right = {m[0], m[4], m[8]};
    up = {m[1], m[5], m[9]};
    forward = {m[2], m[6], m[10]};
}

}  // namespace kit
