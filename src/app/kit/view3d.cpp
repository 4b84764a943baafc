// Camera matrices of the kit's left-handed world.
#include "app/kit/view3d.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>

namespace kit {
namespace {

Mat4 FromGlm(const glm::mat4& g) {
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(g), sizeof out.m);
    return out;
}

}  // namespace

void UpdateView(View3D& v) {
    const glm::vec3 eye(v.eye.x, v.eye.y, v.eye.z);
    glm::vec3 target(v.target.x, v.target.y, v.target.z);
    if (glm::length(target - eye) < 1e-6f) target = eye + glm::vec3(0.0f, 0.0f, 1.0f);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Looking straight up or down: take z as the screen's up so the view stays defined.
    if (glm::length(glm::cross(glm::normalize(target - eye), up)) < 1e-6f) up = glm::vec3(0.0f, 0.0f, 1.0f);
    const float nearPlane = v.nearPlane > 0.0f ? v.nearPlane : 1.0f;
    const float farPlane = v.farPlane > nearPlane ? v.farPlane : nearPlane + 1.0f;
    const glm::mat4 view = glm::lookAtLH(eye, target, up);
    const glm::mat4 projection = glm::perspectiveLH_NO(v.fovY, float(kScreenWidth) / float(kScreenHeight),
                                                        nearPlane, farPlane);
    v.view = FromGlm(view);
    v.projection = FromGlm(projection);
    v.viewProjection = FromGlm(projection * view);
}

}  // namespace kit
