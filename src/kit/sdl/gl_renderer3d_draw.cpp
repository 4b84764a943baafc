// The SDL kit's 3D pass: drawing the queue with the view and switches it was queued under.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kit/sdl/gl_renderer.h"
#include "kit/sdl/gl_renderer3d.h"

namespace kit {
namespace {

constexpr float kOutlineColour[3] = {0.05f, 0.05f, 0.06f};
// The outline is never thinner than this on screen (and than twice the copy's dot width), so that
// far ships keep a crisp edge.
constexpr float kOutlineMinPixels = 1.0f;

void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

void GlRenderer3D::Flush() {
    if (active_.empty() && translucent_.empty()) return;
    if (ready_ && renderer_.Ready()) {
        bool flipY = false;
        int w = kScreenWidth, h = kScreenHeight;
        BeginPass(flipY, w, h);
        UploadInstances();
        DrawOpaque();
        DrawOutlines();
        DrawTranslucent();
        EndPass();
    }
    for (int g : active_) groups_[static_cast<std::size_t>(g)].instances.clear();
    active_.clear();
    translucent_.clear();
    quads_.clear();
}

void GlRenderer3D::BeginPass(bool& flipY, int& targetW, int& targetH) {
    renderer_.Flush();  // the 2D quads queued before these copies go first
    renderer_.Rebind();
    flipY = renderer_.DrawTarget() != kScreen;  // images are stored top row first, the screen bottom first
    flipY_ = flipY;
    if (const GlImage* img = flipY ? renderer_.Textures().Image(renderer_.DrawTarget()) : nullptr) {
        targetW = img->w;
        targetH = img->h;
    }
    glUseProgram(shader_.program);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler_);
    glDisable(GL_SCISSOR_TEST);

    Mat4 viewProj = view_.viewProjection;
    if (flipY)
        for (int c = 0; c < 4; ++c) viewProj.m[c * 4 + 1] = -viewProj.m[c * 4 + 1];
    SetWinding(false);
    glUniformMatrix4fv(shader_.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(shader_.view, 1, GL_FALSE, view_.view.m);
    glUniform2f(shader_.viewport, static_cast<float>(targetW), static_cast<float>(targetH));

    // The sun: from above, over the camera's shoulder.
    Vec3 right, up, forward;
    CameraAxes(view_, right, up, forward);
    Vec3 toLight = Vec3{0.0f, 1.0f, 0.0f} - forward * 0.6f - right * 0.4f;
    const float len = Length(toLight);
    toLight = len > 1e-6f ? toLight * (1.0f / len) : Vec3{0.0f, 1.0f, 0.0f};
    glUniform3f(shader_.lightDir, toLight.x, toLight.y, toLight.z);
    glUniform3f(shader_.eye, view_.eye.x, view_.eye.y, view_.eye.z);
    glUniform1i(shader_.light, state_.defaultLight ? 1 : 0);
    glUniform4f(shader_.fog, state_.fogStart, state_.fogEnd, state_.fog ? 1.0f : 0.0f, 0.0f);
    const Colour fc = state_.fogColour;
    glUniform3f(shader_.fogColour, float((fc >> 16) & 255) / 255.0f, float((fc >> 8) & 255) / 255.0f,
                float(fc & 255) / 255.0f);
    glUniform3f(shader_.outlineColour, kOutlineColour[0], kOutlineColour[1], kOutlineColour[2]);
    glUniform1i(shader_.outlinePass, 0);
    glUniform1i(shader_.additive, 0);

    if (state_.depthTest || state_.depthWrite) {
        glEnable(GL_DEPTH_TEST);  // writing without testing still needs the test on, passing always
        glDepthFunc(state_.depthTest ? GL_LEQUAL : GL_ALWAYS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(state_.depthWrite ? GL_TRUE : GL_FALSE);
    glCullFace(GL_BACK);
    if (state_.backCulling) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
}

void GlRenderer3D::EndPass() {
    // What the 2D batch does not set again for itself.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer3D::SetWinding(bool mirrored) {
    // Front faces are clockwise on screen; a flipped target or a mirrored copy turns that round.
    glFrontFace(flipY_ != mirrored ? GL_CCW : GL_CW);
}

void GlRenderer3D::UploadInstances() {
    std::size_t total = 0;
    for (int g : active_) total += groups_[static_cast<std::size_t>(g)].instances.size();
    staging_.clear();
    for (const Translucent& t : translucent_)
        if (t.mesh) staging_.push_back(t.instance);
    total += staging_.size();
    if (total == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(total * sizeof(Instance));
    // A fresh store each flush: the driver need not wait for the draws still reading the old one.
    constexpr GLsizeiptr kStep = 64 * 1024;
    glBufferData(GL_ARRAY_BUFFER, (bytes + kStep - 1) / kStep * kStep, nullptr, GL_STREAM_DRAW);
    GLintptr at = 0;
    for (int g : active_) {
        Group& group = groups_[static_cast<std::size_t>(g)];
        group.offset = at;
        const GLsizeiptr size = static_cast<GLsizeiptr>(group.instances.size() * sizeof(Instance));
        glBufferSubData(GL_ARRAY_BUFFER, at, size, group.instances.data());
        at += size;
    }
    if (!staging_.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, at, static_cast<GLsizeiptr>(staging_.size() * sizeof(Instance)), staging_.data());
        for (Translucent& t : translucent_) {
            if (!t.mesh) continue;
            t.offset = at;
            at += static_cast<GLintptr>(sizeof(Instance));
        }
    }
}

void GlRenderer3D::SetMaterial(const Material3D& look, const Texture3D& texture, bool lit) {
    glUniform4fv(shader_.colour, 1, look.colour);
    glUniform4f(shader_.material, look.diffuse, look.ambient, look.emissive, look.specular);
    glUniform1f(shader_.power, look.power);
    glUniform1i(shader_.lighting, lit && state_.lighting ? 1 : 0);
    glUniform1i(shader_.textured, texture.tex ? 1 : 0);
    if (texture.tex) {
        glBindTexture(GL_TEXTURE_2D, texture.tex);
        glUniform4fv(shader_.uvRect, 1, texture.uv);
        glUniform1i(shader_.uvClamp, texture.clamp ? 1 : 0);
        glUniform1i(shader_.useTexAlpha, texture.alpha ? 1 : 0);
    }
}

void GlRenderer3D::PointInstances(GLintptr offset) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(kAttrWorld + i, 4, GL_FLOAT, GL_FALSE, stride, Offset(static_cast<std::size_t>(offset) + i * 16));
    glVertexAttribPointer(kAttrTint, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(static_cast<std::size_t>(offset) + offsetof(Instance, tint)));
}

void GlRenderer3D::DrawRange(const Mesh3D& mesh, int frame, int range, GLintptr offset, std::size_t count,
                             bool outline) {
    const MeshRange3D& r = mesh.frames[static_cast<std::size_t>(frame)].ranges[static_cast<std::size_t>(range)];
    const std::uint32_t indices = outline ? r.outlineCount : r.count;
    if (indices == 0) return;
    const void* first = Offset(std::size_t(outline ? r.outlineFirst : r.first) * sizeof(std::uint32_t));
    if (instancing_) {
        PointInstances(offset);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indices), GL_UNSIGNED_INT, first,
                                static_cast<GLsizei>(count));
        ++drawCalls_;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        PointInstances(offset + static_cast<GLintptr>(i * sizeof(Instance)));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indices), GL_UNSIGNED_INT, first, 1);
        ++drawCalls_;
    }
}

void GlRenderer3D::DrawOpaque() {
    glDisable(GL_BLEND);
    const Mesh3D* bound = nullptr;
    for (int g : active_) {
        const Group& group = groups_[static_cast<std::size_t>(g)];
        const Mesh3D& mesh = *group.key.mesh;
        if (&mesh != bound) glBindVertexArray(mesh.vao);
        bound = &mesh;
        const MeshRange3D& r = mesh.frames[static_cast<std::size_t>(group.key.frame)].ranges[static_cast<std::size_t>(group.key.range)];
        SetWinding(group.key.mirrored);
        SetMaterial(r.look, group.texture, true);
        DrawRange(mesh, group.key.frame, group.key.range, group.offset, group.instances.size());
    }
}

void GlRenderer3D::DrawOutlines() {
    // An inverted hull: the back faces pushed outwards, showing only past the copy's silhouette.
    if (!state_.depthTest) return;
    bool any = false;
    const Mesh3D* bound = nullptr;
    for (int g : active_) {
        const Group& group = groups_[static_cast<std::size_t>(g)];
        if (!(group.key.outline > 0.0f)) continue;
        if (!any) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glUniform1i(shader_.outlinePass, 1);
            any = true;
        }
        const Mesh3D& mesh = *group.key.mesh;
        if (&mesh != bound) glBindVertexArray(mesh.vao);
        bound = &mesh;
        SetWinding(group.key.mirrored);
        glUniform2f(shader_.outline, group.key.outline * mesh.radius, std::max(kOutlineMinPixels, group.key.dot * 2.0f));
        DrawRange(mesh, group.key.frame, group.key.range, group.offset, group.instances.size(), true);
    }
    if (!any) return;
    glUniform1i(shader_.outlinePass, 0);
    glCullFace(GL_BACK);
    if (!state_.backCulling) glDisable(GL_CULL_FACE);
}

void GlRenderer3D::DrawTranslucent() {
    if (translucent_.empty()) return;
    std::stable_sort(translucent_.begin(), translucent_.end(),
                     [](const Translucent& a, const Translucent& b) { return a.distance > b.distance; });
    if (!quads_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(quads_.size() * sizeof(QuadVertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, quads_.data(), GL_STREAM_DRAW);
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    const Material3D plain;
    for (const Translucent& t : translucent_) {
        glUniform1i(shader_.additive, t.additive ? 1 : 0);
        if (t.additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(t.opaque && state_.depthWrite ? GL_TRUE : GL_FALSE);
        if (t.mesh) {
            if (state_.backCulling) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            SetWinding(t.mirrored);
            glBindVertexArray(t.mesh->vao);
            const MeshRange3D& r = t.mesh->frames[static_cast<std::size_t>(t.frame)].ranges[static_cast<std::size_t>(t.range)];
            SetMaterial(r.look, t.texture, true);
            PointInstances(t.offset);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                                    Offset(std::size_t(r.first) * sizeof(std::uint32_t)), 1);
        } else {
            // A quad: both sides show; its one copy's values are constants of the disabled arrays.
            glDisable(GL_CULL_FACE);
            glBindVertexArray(quadVao_);
            glVertexAttrib4f(kAttrWorld + 0, 1, 0, 0, 0);
            glVertexAttrib4f(kAttrWorld + 1, 0, 1, 0, 0);
            glVertexAttrib4f(kAttrWorld + 2, 0, 0, 1, 0);
            glVertexAttrib4f(kAttrWorld + 3, 0, 0, 0, 1);
            glVertexAttrib4fv(kAttrTint, t.instance.tint);
            glVertexAttrib3f(kAttrNormal, 0, 0, 0);
            glVertexAttrib3f(kAttrHull, 0, 0, 0);
            SetMaterial(plain, t.texture, false);
            glDrawArrays(GL_TRIANGLES, t.quad * 6, 6);
        }
        ++drawCalls_;
    }
    glUniform1i(shader_.additive, 0);
}

}  // namespace kit
