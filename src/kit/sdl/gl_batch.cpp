// The 2D quad batcher of the SDL kit.
#include "kit/sdl/gl_batch.h"
#include "kit/sdl/gl_program.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kit {

namespace {

// Gathers textured quads as triangles in CPU memory and sends them to OpenGL in as few draw calls
// as it can. Add appends vertices and gives each texture a slot; Flush picks the smallest shader
// program that covers the slots in use, sets the state, uploads and draws. A new target, a new
// blend mode, a full buffer or a lack of slots forces a Flush, which keeps the drawing order. Init
// must succeed first, and a texture must not be deleted while queued quads still name it.
constexpr int kFloatsPerVertex = 10;  // x y u v r g b a useAlpha slot
// A quad takes 6 vertices of 10 floats, so a full batch holds 4096 * 60 = 245760 floats.
constexpr std::size_t kMaxQuads = 4096;

// BuildProgram puts the version line and SLOTS in front of this text. The slot travels as a float,
// so adding 0.5 before the cut to int absorbs small errors, and flat stops it being interpolated.
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aUseAlpha;
layout(location = 4) in float aSlot;
uniform vec4 uProj;
out vec2 vUv;
out vec4 vColour;
out float vUseAlpha;
flat out int vSlot;
void main() {
    vUv = aUv;
    vColour = aColour;
    vUseAlpha = aUseAlpha;
    vSlot = int(aSlot + 0.5);
    gl_Position = vec4(aPos * uProj.xy + uProj.zw, 0.0, 1.0);
}
)";

// For multiply, alpha fades the colour towards white, which leaves the destination unchanged. A
// channel of 0.4 at alpha 0.5 becomes 0.7, so the destination is scaled by 0.7.
const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColour;
in float vUseAlpha;
flat in int vSlot;
uniform sampler2D uTex[SLOTS];
uniform int uMultiply;
out vec4 outColour;
vec4 Sample() {
#if SLOTS == 1
    return texture(uTex[0], vUv);
#else
    // Samplers may be picked by constant indices only.
    if (vSlot < SLOTS / 2) {
        if (vSlot == 0) return texture(uTex[0], vUv);
#if SLOTS > 2
        if (vSlot == 1) return texture(uTex[1], vUv);
#endif
#if SLOTS > 4
        if (vSlot == 2) return texture(uTex[2], vUv);
        if (vSlot == 3) return texture(uTex[3], vUv);
#endif
    }
#if SLOTS == 2
    return texture(uTex[1], vUv);
#elif SLOTS == 4
    if (vSlot == 2) return texture(uTex[2], vUv);
    return texture(uTex[3], vUv);
#else
    if (vSlot == 4) return texture(uTex[4], vUv);
    if (vSlot == 5) return texture(uTex[5], vUv);
    if (vSlot == 6) return texture(uTex[6], vUv);
    return texture(uTex[7], vUv);
#endif
#endif
}
void main() {
    vec4 t = Sample();
    float a = mix(1.0, t.a, vUseAlpha) * vColour.a;
    vec3 c = t.rgb * vColour.rgb;
    if (uMultiply != 0) {
        outColour = vec4(mix(vec3(1.0), c, a), 1.0);
    } else {
        outColour = vec4(c, a);
    }
}
)";

}  // namespace

// Rounds up to a program with 1, 2, 4 or 8 samplers: 3 textures give index 2, whose program has 1
// << 2 = 4 slots.
int QuadBatch::ProgramIndex(int textures) {
    return textures <= 1 ? 0 : textures <= 2 ? 1 : textures <= 4 ? 2 : 3;
}

bool QuadBatch::BuildProgram(int index) {
    const int slots = 1 << index;
    const std::string head = "#version 330 core\n#define SLOTS " + std::to_string(slots) + "\n";
    const std::string vs = head + kVertexShader, fs = head + kFragmentShader;
    Program& p = programs_[index];
    // The kit:: prefix is needed because the member function of the same name hides the free one.
    p.program = kit::BuildProgram(vs.c_str(), fs.c_str(), "2D");
    if (!p.program) return false;
    p.proj = glGetUniformLocation(p.program, "uProj");
    p.multiply = glGetUniformLocation(p.program, "uMultiply");
    // glUniform1i writes to the program in use, so it is selected first. Sampler i is tied to
    // texture unit i once, matching the units Flush binds.
    glUseProgram(p.program);
    for (int i = 0; i < slots; ++i) {
        const std::string name = "uTex[" + std::to_string(i) + "]";
        glUniform1i(glGetUniformLocation(p.program, name.c_str()), i);
    }
    return true;
}

bool QuadBatch::Init() {
    for (int i = 0; i < 4; ++i) {
        if (!BuildProgram(i)) {
            Shutdown();
            return false;
        }
    }
    // Set only after all four programs are built; Add and Flush read a nonzero program_ as a sign
    // that the batch can draw.
    program_ = programs_[0].program;

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array records the layout together with the buffer bound at each
    // glVertexAttribPointer call, so Flush only has to bind vao_. Offsets and stride must follow
    // the float order Add writes.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
    vertices_.reserve(kMaxQuads * 6 * kFloatsPerVertex);
    return true;
}

// Queued quads are dropped, not drawn. The GL context must still be current; names are zeroed so
// that a second call has nothing to delete.
void QuadBatch::Shutdown() {
    vertices_.clear();
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Program& p : programs_) {
        if (p.program) glDeleteProgram(p.program);
        p = Program{};
    }
    vbo_ = vao_ = program_ = 0;
    textureCount_ = 0;
}

void QuadBatch::SetTarget(int w, int h, bool flipY) {
    // Queued quads were placed for the old projection, so they are drawn before it changes.
    Flush();
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Maps pixels to the range -1 to 1: at width 640, x = 0 gives -1 and x = 640 gives 1. With
    // flipY, y = 0 lands at 1, the top edge.
    proj_[0] = 2.0f / static_cast<float>(w);
    proj_[1] = (flipY ? -2.0f : 2.0f) / static_cast<float>(h);
    proj_[2] = -1.0f;
    proj_[3] = flipY ? 1.0f : -1.0f;
}

void QuadBatch::SetBlend(Blend mode, int alpha) {
    float a = static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f;
    if (mode == blend_ && a == alpha_) return;
    // The alpha travels in the vertices, so only a change of mode ends the batch.
    if (mode != blend_) Flush();
    blend_ = mode;
    alpha_ = a;
}

// Expects p to be the program in use, since the uniform at the end goes to the current one.
void QuadBatch::ApplyBlend(const Program& p) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    switch (blend_) {
        // None shares the Alpha equation; the difference is that Add writes a vertex alpha of 1,
        // so only texture alpha can still blend.
        case Blend::None:
        case Blend::Alpha:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Add:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case Blend::Sub:
            // Reverse subtract takes the source from the destination: 0.8 - 0.5 * 0.6 = 0.5.
            glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case Blend::Multiply:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
    }
    glUniform1i(p.multiply, blend_ == Blend::Multiply ? 1 : 0);
}

void QuadBatch::Add(GLuint texture, const QuadCorner corners[4], bool useAlpha, float r, float g, float b) {
    if (!program_) return;
    // Has to come before the slot search, because Flush empties the texture list and would make a
    // slot found earlier wrong.
    if (vertices_.size() >= kMaxQuads * 6 * kFloatsPerVertex) Flush();
    int slot = 0;
    while (slot < textureCount_ && textures_[slot] != texture) ++slot;
    if (slot == kSlots) {
        Flush();
        slot = 0;
    }
    // A slot equal to the count means the texture is new to this batch, including right after the
    // Flush above, when both are 0.
    if (slot == textureCount_) textures_[textureCount_++] = texture;
    const float a = blend_ == Blend::None ? 1.0f : alpha_;
    const float use = useAlpha ? 1.0f : 0.0f;
    const float at = static_cast<float>(slot);
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
    // order around the quad.
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i : kOrder) {
        const QuadCorner& c = corners[i];
        vertices_.insert(vertices_.end(), {c.x, c.y, c.u, c.v, r, g, b, a, use, at});
    }
}

void QuadBatch::Flush() {
    if (vertices_.empty() || !program_) {
        vertices_.clear();
        textureCount_ = 0;
        return;
    }
    const Program& p = programs_[ProgramIndex(textureCount_)];
    glUseProgram(p.program);
    glBindVertexArray(vao_);
    ApplyBlend(p);  // every draw: a 3D pass may have changed the GL state in between
    glUniform4fv(p.proj, 1, proj_);
    // Counting down leaves unit 0 active afterwards, so a later bind that does not choose a unit
    // lands there.
    for (int i = textureCount_ - 1; i >= 0; --i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Floats divided by 10 give the vertex count: two quads are 120 floats, or 12 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
    ++drawCalls_;
    vertices_.clear();
    textureCount_ = 0;
}

}  // namespace kit
