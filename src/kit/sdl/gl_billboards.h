// The SDL kit's billboard batches: cards that face the eye, turned in the vertex shader from one
// instance record each and drawn with one instanced call per run of cards on the same texture.
#pragma once

#include <epoxy/gl.h>

#include <vector>

namespace kit {

// The program, its buffers and uniform locations (owned by the 3D pass).
struct BillboardPass {
    // One card as the shader reads it: position and roll, rectangle, where the image sits in its
    // texture, then opacity, facing (0 upright, 1 flat, 2 full), clamp and alpha flags.
    struct Card {
        float positionRoll[4];
        float rect[4];  // left, bottom, right, top
        float uv[4];
        float params[4];
    };

    // Each card goes to the GPU as two triangles whose six corners carry the card: one upload, then
    // one plain draw per run of a texture with no state to re-point (cheaper than instancing there).
    struct Vertex {
        float corner[2];
        Card card;
    };

    GLuint program = 0, vao = 0, cardBuffer = 0;
    GLint viewProj = -1, view = -1, eye = -1, camRight = -1, camForward = -1;
    GLint bright = -1, fog = -1, fogColour = -1, additive = -1;
    std::vector<Card> cards;
    std::vector<Vertex> vertices;
    std::vector<GLuint> textures;  // the texture of each card
    std::vector<int> adds;         // 1: the card adds its light

    bool Build();  // the GL context must be current; false (with a message) on failure
    void Destroy();
};

}  // namespace kit
