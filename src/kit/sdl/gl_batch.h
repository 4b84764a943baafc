// The 2D quad batcher of the SDL kit: one textured-quad shader with a colour multiplier, and a
// vertex buffer that collects consecutive quads sharing a texture and blend state into one draw.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "kit/kit.h"

namespace kit {

struct QuadCorner {
    float x, y;  // target pixels
    float u, v;  // texture coordinates 0..1
};

class QuadBatch {
public:
    QuadBatch() = default;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    bool Init();      // the GL context must be current; false (with a message) when the shader fails
    void Shutdown();  // frees GL objects; safe twice

    // The size of the bound target; `flipY` when its row 0 is at the bottom (the screen).
    void SetTarget(int w, int h, bool flipY);
    void SetBlend(Blend mode, int alpha);
    Blend BlendMode() const { return blend_; }

    // Adds a quad (corners in order top-left, top-right, bottom-right, bottom-left). `useAlpha`
    // honours the texture's alpha; r, g, b multiply the texel colour (0..1).
    void Add(GLuint texture, const QuadCorner corners[4], bool useAlpha, float r, float g, float b);
    void Flush();

    // Draw calls issued so far (for checks that batching holds).
    std::uint64_t DrawCalls() const { return drawCalls_; }

private:
    void ApplyBlend();

    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint projLoc_ = -1, multiplyLoc_ = -1;
    std::vector<float> vertices_;
    GLuint texture_ = 0;
    Blend blend_ = Blend::None;
    float alpha_ = 1.0f;
    float proj_[4] = {1, 1, 0, 0};
    std::uint64_t drawCalls_ = 0;
};

}  // namespace kit
