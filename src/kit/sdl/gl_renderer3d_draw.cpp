// The SDL kit's 3D pass: drawing the queue with the view and switches it was queued under.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kit/sdl/gl_renderer.h"
#include "kit/sdl/gl_renderer3d.h"

namespace kit {
namespace {

// Flush drains three queues (groups of opaque copies, layered surfaces and translucent items) in
// one pass. BeginPass takes over the GL state and fixes the view, sun and target size;
// UploadInstances then writes the copies of all meshes into a single buffer and notes in each
// queue entry the byte offset where its copies begin. The parts draw from those offsets, so they
// cannot run before the upload. SetMaterial and UseProgram pick a shader and fill its uniforms,
// with program_ and pass_ remembering what is already bound and set. EndPass hands the GL state
// back to the 2D drawing.
constexpr float kOutlineColour[3] = {0.05f, 0.05f, 0.06f};
// The outline is never thinner than this on screen (and than twice the copy's dot width), so that
// far ships keep a crisp edge.
constexpr float kOutlineMinPixels = 1.0f;

// While a buffer is bound, GL reads the pointer argument of its attribute and index calls as a
// byte offset into that buffer, hence the cast of a plain number.
void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

// The queue is emptied even when the renderer is not ready; what was queued is then dropped, not
// kept for a later flush.
void GlRenderer3D::Flush() {
    if (active_.empty() && translucent_.empty() && surfaces_.empty()) return;
    if (ready_ && renderer_.Ready()) {
        // The screen size stands unless BeginPass finds an image as the target and overwrites it.
        bool flipY = false;
        int w = kScreenWidth, h = kScreenHeight;
        BeginPass(flipY, w, h);
        UploadInstances();
        // Opaque depths must be in place before the outlines and the backdrop are tested against
        // them, and blending comes last because it needs the finished colours underneath.
        RunPart(kPartOpaque, [this] { DrawOpaque(false); });
        RunPart(kPartSurfaces, [this] { DrawSurfaces(); });
        RunPart(kPartOutlines, [this] { DrawOutlines(); });
        RunPart(kPartBackdrop, [this] { DrawOpaque(true); });  // the sky, only where nothing stands in front of it
        RunPart(kPartTranslucent, [this] { DrawTranslucent(); });
        EndPass();
    }
    // Only the copies go. The groups keep their keys and their vectors' memory, so the same model
    // queued again finds both ready.
    for (int g : active_) {
        groups_[static_cast<std::size_t>(g)].instances.clear();
        groups_[static_cast<std::size_t>(g)].distances.clear();
    }
    active_.clear();
    translucent_.clear();
    surfaces_.clear();
    quads_.clear();
}

template <typename F>
void GlRenderer3D::RunPart(int part, F&& draw) {
    if (skipPart_[part]) return;
    // DrawRange and DrawTranslucent charge their triangles to parts_[part_], so this must be set
    // before draw runs.
    part_ = part;
    if (!measuring_) {
        draw();
        return;
    }
    // One query object serves all parts, since each result is read before the next part begins.
    if (!sampleQuery_) glGenQueries(1, &sampleQuery_);
    glBeginQuery(GL_SAMPLES_PASSED, sampleQuery_);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    // Asking for the result itself blocks until the GPU has finished the part. The sum is added
    // to, not replaced, so several flushes accumulate.
    glGetQueryObjectui64v(sampleQuery_, GL_QUERY_RESULT, &samples);
    parts_[part].samples += samples;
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
    glActiveTexture(GL_TEXTURE0);
    // A bound sampler overrides the filtering and wrapping stored in the textures, so the pass
    // samples alike whatever the 2D side set on them. Unit 0 holds the base picture, unit 1 the
    // layer of a surface.
    glBindSampler(0, sampler_);
    glBindSampler(1, sampler_);
    glDisable(GL_SCISSOR_TEST);

    Mat4 viewProj = view_.viewProjection;
    // Matrices are stored by column, so elements 1, 5, 9 and 13 form the row that yields clip y;
    // negating them turns a y of 0.5 into -0.5. This also reverses the winding of triangles, which
    // SetWinding makes up for through flipY_.
    if (flipY)
        for (int c = 0; c < 4; ++c) viewProj.m[c * 4 + 1] = -viewProj.m[c * 4 + 1];
    SetWinding(false);
    // The sun: from above, over the camera's shoulder.
    Vec3 right, up, forward;
    CameraAxes(view_, right, up, forward);
    // Starts from straight up and leans back towards the camera and to its left. With forward (0,
    // 0, 1) and right (1, 0, 0) the sum is (-0.4, 1, -0.6), of length about 1.23, which scales to
    // about (-0.32, 0.81, -0.49).
    Vec3 toLight = Vec3{0.0f, 1.0f, 0.0f} - forward * 0.6f - right * 0.4f;
    const float len = Length(toLight);
    toLight = len > 1e-6f ? toLight * (1.0f / len) : Vec3{0.0f, 1.0f, 0.0f};
    passValues_.viewProj = viewProj;
    passValues_.viewport[0] = static_cast<float>(targetW);
    passValues_.viewport[1] = static_cast<float>(targetH);
    passValues_.toLight = toLight;
    // A new number makes the pass stored in each program stale, so UseProgram uploads the shared
    // values again at a program's first use. passValues_ must be filled by then.
    ++pass_;
    // The 2D drawing may have bound a program of its own, so forgetting ours forces a real
    // glUseProgram.
    program_ = nullptr;
    UseProgram(0);

    if (state_.depthTest || state_.depthWrite) {
        glEnable(GL_DEPTH_TEST);  // writing without testing still needs the test on, passing always
        // With GL_LEQUAL a copy at exactly the depth already stored still shows, over the earlier
        // one.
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
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // Sampler 0 means none: the textures' own filtering and wrapping apply again.
    glBindSampler(1, 0);
    glBindSampler(0, 0);
    // Leaves no mesh's vertex array bound, so later attribute calls cannot alter it.
    glBindVertexArray(0);
    // Additive items may have left a one-plus-one blend behind.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The two reversals cancel: neither or both gives clockwise fronts, exactly one gives
// counter-clockwise. It reads flipY_, so BeginPass has to set that first.
void GlRenderer3D::SetWinding(bool mirrored) {
    // Front faces are clockwise on screen; a flipped target or a mirrored copy turns that round.
    glFrontFace(flipY_ != mirrored ? GL_CCW : GL_CW);
}

// Buffer layout: the groups in the order of active_, then the translucent meshes, then the
// surfaces. An Instance is 20 floats, 80 bytes, so a first group of three copies takes bytes 0 to
// 239 and the next starts at 240.
void GlRenderer3D::UploadInstances() {
    std::size_t total = 0;
    for (int g : active_) total += groups_[static_cast<std::size_t>(g)].instances.size();
    staging_.clear();
    // Quads are left out because DrawTranslucent passes their values as constant attributes. The
    // order of filling here must match the order in which offsets are handed out below.
    for (const Translucent& t : translucent_)
        if (t.mesh) staging_.push_back(t.instance);
    for (const Surface& s : surfaces_) staging_.push_back(s.instance);
    total += staging_.size();
    // Reached with nothing to upload when only quads are queued.
    if (total == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(total * sizeof(Instance));
    // A fresh store each flush: the driver need not wait for the draws still reading the old one.
    constexpr GLsizeiptr kStep = 64 * 1024;
    // The size is rounded up to whole steps of 65536 bytes: 100 copies need 8000 bytes and get one
    // step, while an exact multiple stays as it is.
    glBufferData(GL_ARRAY_BUFFER, (bytes + kStep - 1) / kStep * kStep, nullptr, GL_STREAM_DRAW);
    GLintptr at = 0;
    for (int g : active_) {
        Group& group = groups_[static_cast<std::size_t>(g)];
        group.offset = at;
        const GLsizeiptr size = static_cast<GLsizeiptr>(group.instances.size() * sizeof(Instance));
        if (Reorders() && group.instances.size() > 1 && group.distances.size() == group.instances.size()) {
            // Nearest copies first, so that the depth test spares the pixels they hide.
            std::vector<OpaqueDraw>& keys = opaqueKeys_;
            // opaqueKeys_ is only borrowed as scratch space here; DrawOpaque clears and refills it
            // with one key per group.
            keys.clear();
            for (float d : group.distances) keys.push_back({d, OpaqueRank::Object});
            FrontToBackOrder(keys, instanceOrder_);
            sorted_.clear();
            for (int i : instanceOrder_) sorted_.push_back(group.instances[static_cast<std::size_t>(i)]);
            glBufferSubData(GL_ARRAY_BUFFER, at, size, sorted_.data());
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, at, size, group.instances.data());
        }
        at += size;
    }
    if (!staging_.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, at, static_cast<GLsizeiptr>(staging_.size() * sizeof(Instance)), staging_.data());
        // Each item carries its own offset, so the later sorting by distance cannot part it from
        // its data.
        for (Translucent& t : translucent_) {
            if (!t.mesh) continue;
            t.offset = at;
            at += static_cast<GLintptr>(sizeof(Instance));
        }
        for (Surface& sf : surfaces_) {
            sf.offset = at;
            at += static_cast<GLintptr>(sizeof(Instance));
        }
    }
}

// Falls back to the general program when fill saving is off or the variant could not be built.
// Pixel saving adds a feature bit, so switching it selects other variants and does not alter
// existing ones.
void GlRenderer3D::UseProgram(unsigned features) {
    Program3D* p = fillSaving_ ? shaders_.Get(features | (pixelSaving_ ? kShadePerDraw : 0u)) : nullptr;
    if (!p) p = &shaders_.General();
    if (p != program_) {
        glUseProgram(p->program);
        program_ = p;
    }
    // Uniform values belong to the program and survive a switch to another, so once per pass is
    // enough.
    if (p->pass == pass_) return;
    p->pass = pass_;
    const PassValues& v = passValues_;
    // A variant lacks the uniforms it does not use; their location is then -1, which GL ignores,
    // so all are set without asking.
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, v.viewProj.m);
    glUniformMatrix4fv(p->view, 1, GL_FALSE, view_.view.m);
    glUniform2f(p->viewport, v.viewport[0], v.viewport[1]);
    glUniform3f(p->lightDir, v.toLight.x, v.toLight.y, v.toLight.z);
    glUniform3f(p->eye, view_.eye.x, view_.eye.y, view_.eye.z);
    glUniform1i(p->light, state_.defaultLight ? 1 : 0);
    glUniform4f(p->fog, state_.fogStart, state_.fogEnd, state_.fog ? 1.0f : 0.0f, 0.0f);
    const Colour fc = state_.fogColour;
    // Red sits in the high byte: 0x336699 gives 0.2, 0.4, 0.6.
    glUniform3f(p->fogColour, float((fc >> 16) & 255) / 255.0f, float((fc >> 8) & 255) / 255.0f,
                float(fc & 255) / 255.0f);
    glUniform3f(p->outlineColour, kOutlineColour[0], kOutlineColour[1], kOutlineColour[2]);
    glUniform1i(p->outlinePass, 0);
    glUniform1i(p->additive, 0);
}

// Describes the look twice, as feature bits that choose a variant and as uniforms that switch the
// general program, because either may end up bound.
void GlRenderer3D::SetMaterial(const Material3D& look, const Texture3D& texture, bool lit, unsigned extra) {
    const bool lighting = lit && state_.lighting;
    unsigned features = extra;
    if (texture.tex) {
        features |= kShadeTextured;
        if (texture.alpha) features |= kShadeTexAlpha;
        if (texture.clamp) features |= kShadeClampUv;
    }
    if (lighting) {
        features |= kShadeLit;
        if (state_.defaultLight && look.specular > 0.0f) features |= kShadeShine;
    }
    if (state_.fog) features |= kShadeFog;
    // Must come before the uniforms below, since glUniform writes to whichever program is bound.
    UseProgram(features);
    const Program3D& p = *program_;
    glUniform1i(p.additive, (extra & kShadeAdditive) ? 1 : 0);
    glUniform4fv(p.colour, 1, look.colour);
    glUniform4f(p.material, look.diffuse, look.ambient, look.emissive, look.specular);
    glUniform1f(p.power, look.power);
    glUniform1i(p.lighting, lighting ? 1 : 0);
    glUniform1i(p.textured, texture.tex ? 1 : 0);
    // An untextured draw leaves the previous texture bound, but neither kind of program samples it
    // then.
    if (texture.tex) {
        glBindTexture(GL_TEXTURE_2D, texture.tex);
        glUniform4fv(p.uvRect, 1, texture.uv);
        glUniform1i(p.uvClamp, texture.clamp ? 1 : 0);
        glUniform1i(p.useTexAlpha, texture.alpha ? 1 : 0);
    }
}

// The mesh's vertex array must already be bound, as it records these pointers. The world matrix
// fills four attribute slots 16 bytes apart and the tint follows at byte 64.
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
    // Whole triangles times copies: 36 indices and 5 copies count as 60.
    parts_[part_].triangles += indices / 3 * count;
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

// Runs twice a pass, once for objects and once for the backdrop. Both runs order all active groups
// and then skip those of the other kind.
void GlRenderer3D::DrawOpaque(bool backdrop) {
    glDisable(GL_BLEND);
    // Nearest first: what stands in front is drawn before what it hides, so the depth test leaves
    // the hidden pixels unshaded. Without fill saving, in the order the copies came.
    opaqueKeys_.clear();
    for (int g : active_) {
        const Group& group = groups_[static_cast<std::size_t>(g)];
        opaqueKeys_.push_back({group.nearest, group.key.backdrop ? OpaqueRank::Backdrop : OpaqueRank::Object});
    }
    if (Reorders()) {
        FrontToBackOrder(opaqueKeys_, opaqueOrder_);
    } else {
        opaqueOrder_.resize(active_.size());
        for (std::size_t i = 0; i < opaqueOrder_.size(); ++i) opaqueOrder_[i] = static_cast<int>(i);
    }
    const Mesh3D* bound = nullptr;
    for (int i : opaqueOrder_) {
        const Group& group = groups_[static_cast<std::size_t>(active_[static_cast<std::size_t>(i)])];
        if (group.key.backdrop != backdrop) continue;
        const Mesh3D& mesh = *group.key.mesh;
        if (&mesh != bound) glBindVertexArray(mesh.vao);
        bound = &mesh;
        const MeshRange3D& r = mesh.frames[static_cast<std::size_t>(group.key.frame)].ranges[static_cast<std::size_t>(group.key.range)];
        SetWinding(group.key.mirrored);
        SetMaterial(r.look, group.texture, true);
        DrawRange(mesh, group.key.frame, group.key.range, group.offset, group.instances.size());
    }
}

void GlRenderer3D::DrawSurfaces() {
    if (surfaces_.empty()) return;
    glDisable(GL_BLEND);
    // Sorting moves whole entries, so each surface keeps the buffer offset it was given.
    std::sort(surfaces_.begin(), surfaces_.end(), [](const Surface& a, const Surface& b) { return a.nearest < b.nearest; });
    for (const Surface& s : surfaces_) {
        const Mesh3D& mesh = *s.mesh;
        glBindVertexArray(mesh.vao);
        SetWinding(s.mirrored);
        const MeshRange3D& base = mesh.frames[0].ranges[0];
        // Only the look of frame 1 is used, for the layer's colour; the triangles drawn are those
        // of frame 0.
        const MeshRange3D& layer = mesh.frames[1].ranges[0];
        SetMaterial(base.look, s.base, false, kShadeLayers);
        // Read after SetMaterial, which may have switched programs.
        const Program3D& p = *program_;
        glUniform4fv(p.layerRect, 1, s.layer.uv);
        glUniform4f(p.layerMap, s.map.scaleU, s.map.scaleV, s.map.offsetU, s.map.offsetV);
        glUniform4fv(p.layerColour, 1, layer.look.colour);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, s.layer.tex);
        // SetMaterial binds its texture on the active unit, so unit 0 has to be active again
        // before the next surface.
        glActiveTexture(GL_TEXTURE0);
        DrawRange(mesh, 0, 0, s.offset, 1);
    }
}

// Without the depth test the pushed-out hull would cover the copy itself, so no outline is drawn
// then.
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
            UseProgram(kShadeOutline | (state_.fog ? kShadeFog : 0u));
            glUniform1i(program_->outlinePass, 1);
            glUniform1i(program_->additive, 0);
            any = true;
        }
        const Mesh3D& mesh = *group.key.mesh;
        if (&mesh != bound) glBindVertexArray(mesh.vao);
        bound = &mesh;
        SetWinding(group.key.mirrored);
        // A width of 0.02 on a radius of 50 pushes by 1 model unit. The least reach is 1 pixel for
        // a dot width of 0.3 and 4 pixels for one of 2.
        glUniform2f(program_->outline, group.key.outline * mesh.radius, std::max(kOutlineMinPixels, group.key.dot * 2.0f));
        DrawRange(mesh, group.key.frame, group.key.range, group.offset, group.instances.size(), true);
    }
    if (!any) return;
    // If the general program stood in, it is used again for the sky in the same pass, and
    // UseProgram would not reset this switch until the next one.
    glUniform1i(program_->outlinePass, 0);
    glCullFace(GL_BACK);
    if (!state_.backCulling) glDisable(GL_CULL_FACE);
}

void GlRenderer3D::DrawTranslucent() {
    if (translucent_.empty()) return;
    // Stable, so items at the same distance are blended in the order they came.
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
        const unsigned blend = t.additive ? kShadeAdditive | kShadeBlended : kShadeBlended;
        // The shader has already multiplied an additive colour by its alpha, so it is simply added
        // to what is there.
        if (t.additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent items leave no depth, so they cannot hide what is drawn after them; items
        // marked opaque do, if the state allows writes.
        glDepthMask(t.opaque && state_.depthWrite ? GL_TRUE : GL_FALSE);
        if (t.mesh) {
            if (state_.backCulling) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            SetWinding(t.mirrored);
            glBindVertexArray(t.mesh->vao);
            const MeshRange3D& r = t.mesh->frames[static_cast<std::size_t>(t.frame)].ranges[static_cast<std::size_t>(t.range)];
            SetMaterial(r.look, t.texture, true, blend);
            PointInstances(t.offset);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                                    Offset(std::size_t(r.first) * sizeof(std::uint32_t)), 1);
            parts_[part_].triangles += r.count / 3;
        } else {
            // A quad: both sides show; its one copy's values are constants of the disabled arrays.
            glDisable(GL_CULL_FACE);
            glBindVertexArray(quadVao_);
            // An identity matrix: the corners in quads_ are used as world positions. These
            // constants are context state, not part of the vertex array.
            glVertexAttrib4f(kAttrWorld + 0, 1, 0, 0, 0);
            glVertexAttrib4f(kAttrWorld + 1, 0, 1, 0, 0);
            glVertexAttrib4f(kAttrWorld + 2, 0, 0, 1, 0);
            glVertexAttrib4f(kAttrWorld + 3, 0, 0, 0, 1);
            glVertexAttrib4fv(kAttrTint, t.instance.tint);
            glVertexAttrib3f(kAttrNormal, 0, 0, 0);
            glVertexAttrib3f(kAttrHull, 0, 0, 0);
            SetMaterial(plain, t.texture, false, blend);
            // Each quad is two triangles of three vertices, so quad 3 starts at vertex 18.
            glDrawArrays(GL_TRIANGLES, t.quad * 6, 6);
            parts_[part_].triangles += 2;
        }
        ++drawCalls_;
    }
    glUniform1i(program_->additive, 0);
}

}  // namespace kit
