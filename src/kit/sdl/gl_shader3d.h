// The shader of the SDL kit's 3D pass: lit, textured, fogged model copies drawn instanced, their dark
// outline hulls, and world-space quads, with the uniform locations the renderer sets.
#pragma once

#include <epoxy/gl.h>

namespace kit {

// Vertex attribute slots shared by the shader and the renderer's vertex arrays.
enum Attribute3D : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrUv = 2,
    kAttrHull = 3,    // the direction the outline hull is pushed along
    kAttrWorld = 4,   // four columns: 4, 5, 6, 7 (one per copy)
    kAttrTint = 8,    // brightness r, g, b and opacity (one per copy)
};

struct Shader3D {
    GLuint program = 0;
    GLint viewProj = -1, view = -1, viewport = -1, outline = -1, outlinePass = -1;
    GLint uvRect = -1, uvClamp = -1, textured = -1, useTexAlpha = -1;
    GLint colour = -1, material = -1, power = -1;
    GLint lighting = -1, light = -1, lightDir = -1, eye = -1;
    GLint fog = -1, fogColour = -1, additive = -1, outlineColour = -1;

    bool Build();  // the GL context must be current; false (with a message) on failure
    void Destroy();
};

}  // namespace kit
