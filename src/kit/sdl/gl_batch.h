// The 2D quad batcher of the SDL kit: a textured-quad shader with a colour multiplier, and a vertex
// buffer that collects consecutive quads sharing a blend state into one draw, on up to eight
// textures at once (the head-up display's pictures and texts are each a texture of their own).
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

    static constexpr int kSlots = 8;  // textures one draw may sample

private:
    // A program sampling 1, 2, 4 or 8 textures (each fragment one, by its quad's slot): a draw pays
    // only for the choice it needs.
    struct Program {
        GLuint program = 0;
        GLint proj = -1, multiply = -1;
    };
    static int ProgramIndex(int textures);  // 0 .. 3
    bool BuildProgram(int index);
    void ApplyBlend(const Program& p);

    Program programs_[4];
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    std::vector<float> vertices_;
    GLuint textures_[kSlots] = {};
    int textureCount_ = 0;
    Blend blend_ = Blend::None;
    float alpha_ = 1.0f;
    float proj_[4] = {1, 1, 0, 0};
    std::uint64_t drawCalls_ = 0;
};

}  // namespace kit
