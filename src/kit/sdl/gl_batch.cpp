// The 2D quad batcher of the SDL kit.
#include "kit/sdl/gl_batch.h"
#include "kit/sdl/gl_program.h"

#include <algorithm>
#include <cstdio>

namespace kit {

namespace {

constexpr int kFloatsPerVertex = 9;  // x y u v r g b a useAlpha
constexpr std::size_t kMaxQuads = 4096;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aUseAlpha;
uniform vec4 uProj;
out vec2 vUv;
out vec4 vColour;
out float vUseAlpha;
void main() {
    vUv = aUv;
    vColour = aColour;
    vUseAlpha = aUseAlpha;
    gl_Position = vec4(aPos * uProj.xy + uProj.zw, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
in float vUseAlpha;
uniform sampler2D uTex;
uniform int uMultiply;
out vec4 outColour;
void main() {
    vec4 t = texture(uTex, vUv);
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

bool QuadBatch::Init() {
    program_ = BuildProgram(kVertexShader, kFragmentShader, "2D");
    if (!program_) {
        Shutdown();
        return false;
    }
    projLoc_ = glGetUniformLocation(program_, "uProj");
    multiplyLoc_ = glGetUniformLocation(program_, "uMultiply");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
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
    vertices_.reserve(kMaxQuads * 6 * kFloatsPerVertex);
    return true;
}

void QuadBatch::Shutdown() {
    vertices_.clear();
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    vbo_ = vao_ = program_ = 0;
    texture_ = 0;
}

void QuadBatch::SetTarget(int w, int h, bool flipY) {
    Flush();
    w = std::max(w, 1);
    h = std::max(h, 1);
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

void QuadBatch::ApplyBlend() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    switch (blend_) {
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
            glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case Blend::Multiply:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
    }
    glUniform1i(multiplyLoc_, blend_ == Blend::Multiply ? 1 : 0);
}

void QuadBatch::Add(GLuint texture, const QuadCorner corners[4], bool useAlpha, float r, float g, float b) {
    if (!program_) return;
    if (texture != texture_ || vertices_.size() >= kMaxQuads * 6 * kFloatsPerVertex) {
        Flush();
        texture_ = texture;
    }
    const float a = blend_ == Blend::None ? 1.0f : alpha_;
    const float use = useAlpha ? 1.0f : 0.0f;
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i : kOrder) {
        const QuadCorner& c = corners[i];
        vertices_.insert(vertices_.end(), {c.x, c.y, c.u, c.v, r, g, b, a, use});
    }
}

void QuadBatch::Flush() {
    if (vertices_.empty() || !program_) {
        vertices_.clear();
        return;
    }
    glUseProgram(program_);
    glBindVertexArray(vao_);
    ApplyBlend();  // every draw: a 3D pass may have changed the GL state in between
    glUniform4fv(projLoc_, 1, proj_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace kit
