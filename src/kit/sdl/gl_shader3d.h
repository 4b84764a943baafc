// The shaders of the SDL kit's 3D pass: lit, textured, fogged model copies drawn instanced, their dark
// outline hulls, world-space quads and layered surfaces, with the uniform locations the renderer
// sets. Each draw uses a program made for just the features it needs (built on first use); the
// general program, which switches every feature by uniforms, stays for comparison and as a fallback.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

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

// What a draw needs of its fragment shader.
enum ShadeFeature : unsigned {
    kShadeTextured = 1u << 0,
    kShadeTexAlpha = 1u << 1,  // the texture's alpha counts (and fragments with none are dropped)
    kShadeClampUv = 1u << 2,   // part of a larger texture: no wrapping
    kShadeLit = 1u << 3,
    kShadeShine = 1u << 4,     // lit by the sun with a specular highlight
    kShadeFog = 1u << 5,
    kShadeBlended = 1u << 6,   // translucent: alpha matters
    kShadeAdditive = 1u << 7,
    kShadeOutline = 1u << 8,
    kShadeLayers = 1u << 9,    // a surface and one translucent layer on it, in one pass
    kShadePerDraw = 1u << 10,  // colours that are the same over a whole draw are not interpolated
};

struct Program3D {
    GLuint program = 0;
    GLint viewProj = -1, view = -1, viewport = -1, outline = -1, outlinePass = -1;
    GLint uvRect = -1, uvClamp = -1, textured = -1, useTexAlpha = -1;
    GLint colour = -1, material = -1, power = -1;
    GLint lighting = -1, light = -1, lightDir = -1, eye = -1;
    GLint fog = -1, fogColour = -1, additive = -1, outlineColour = -1;
    GLint layerRect = -1, layerMap = -1, layerColour = -1;
    std::uint64_t pass = 0;  // the pass whose view, light and fog it holds
};

class Shaders3D {
public:
    bool Build();  // the GL context must be current; false (with a message) on failure
    void Destroy();
    Program3D& General() { return general_; }
    // The program for exactly these features, built when first asked for; null when it does not build.
    Program3D* Get(unsigned features);

private:
    Program3D general_;
    std::unordered_map<unsigned, Program3D> variants_;
};

}  // namespace kit
