// The SDL kit's 3D shader.
#include "kit/sdl/gl_shader3d.h"
#include "kit/sdl/gl_program.h"

#include <cstdio>

namespace kit {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aHull;
layout(location = 4) in vec4 aWorld0;
layout(location = 5) in vec4 aWorld1;
layout(location = 6) in vec4 aWorld2;
layout(location = 7) in vec4 aWorld3;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform vec2 uViewport;
uniform vec2 uOutline;   // push in model units (width x bounding radius), least reach in pixels
uniform int uOutlinePass;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out float vDepth;
out vec4 vTint;

vec3 SafeNormalize(vec3 v) {
    float len = length(v);
    return len > 1e-12 ? v / len : vec3(0.0);
}

void main() {
    mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
    vec4 wp = world * vec4(aPos, 1.0);
    vNormal = SafeNormalize(mat3(world) * aNormal);
    vUv = aUv;
    vTint = aTint;
    vec4 clip = uViewProj * wp;
    if (uOutlinePass != 0) {
        // The hull: pushed out along the corner's outward direction by a share of the model's size,
        // but never less than a pixel or so across or down on screen, so far ships keep a crisp edge.
        vec3 h = mat3(world) * aHull;
        wp = vec4(wp.xyz + h * uOutline.x, 1.0);
        vec4 pushed = uViewProj * wp;
        vec4 dirClip = uViewProj * vec4(h, 0.0);
        if (clip.w > 1e-6 && pushed.w > 1e-6) {
            vec2 base = clip.xy / clip.w;
            vec2 offset = (pushed.xy / pushed.w - base) * uViewport * 0.5;
            vec2 dir = (dirClip.xy * clip.w - clip.xy * dirClip.w) * uViewport * 0.5;
            float reach = max(abs(offset.x), abs(offset.y));
            float dirReach = max(abs(dir.x), abs(dir.y));
            if (reach < uOutline.y && dirReach > 1e-9) {
                vec2 wanted = dir / dirReach * uOutline.y;
                pushed.xy = (base + wanted * 2.0 / uViewport) * pushed.w;
            }
        }
        clip = pushed;
    }
    vWorld = wp.xyz;
    vDepth = (uView * wp).z;
    gl_Position = clip;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in float vDepth;
in vec4 vTint;
uniform sampler2D uTex;
uniform int uTextured;
uniform int uUseTexAlpha;
uniform vec4 uUvRect;      // where the image sits in its texture: x, y, w, h (0..1)
uniform int uUvClamp;      // part of a larger texture: no wrapping
uniform vec4 uColour;      // material colour and alpha
uniform vec4 uMaterial;    // diffuse, ambient, emissive, specular
uniform float uPower;
uniform int uLighting;
uniform int uLight;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uEye;
uniform vec4 uFog;         // start, end, on
uniform vec3 uFogColour;
uniform int uAdditive;
uniform int uOutlinePass;
uniform vec3 uOutlineColour;
out vec4 outColour;

const float kAmbientLight = 0.4;

vec3 Fogged(vec3 c) {
    if (uFog.z == 0.0) return c;
    float span = max(uFog.y - uFog.x, 1e-4);
    float f = clamp((uFog.y - vDepth) / span, 0.0, 1.0);
    // Added light fades to nothing rather than to the fog.
    return uAdditive != 0 ? c * f : mix(uFogColour, c, f);
}

void main() {
    if (uOutlinePass != 0) {
        outColour = vec4(Fogged(uOutlineColour * vTint.rgb), 1.0);
        return;
    }
    vec4 base = uColour;
    if (uTextured != 0) {
        vec2 uv = uUvClamp != 0 ? clamp(vUv, 0.0, 1.0) : vUv;
        vec4 t = texture(uTex, uUvRect.xy + uv * uUvRect.zw);
        if (uUseTexAlpha == 0) t.a = 1.0;
        base *= t;
    }
    vec3 c = base.rgb;
    if (uLighting != 0) {
        float len = length(vNormal);
        vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0);
        if (!gl_FrontFacing) n = -n;
        float lit = 0.0, shine = 0.0;
        if (uLight != 0) {
            lit = max(dot(n, uLightDir), 0.0);
            if (uMaterial.w > 0.0 && lit > 0.0) {
                vec3 h = normalize(uLightDir + normalize(uEye - vWorld));
                shine = uMaterial.w * pow(max(dot(n, h), 0.0), max(uPower, 1.0));
            }
        }
        c = base.rgb * (uMaterial.x * lit + uMaterial.y * kAmbientLight + uMaterial.z) + vec3(shine);
    }
    c = min(c, vec3(1.0)) * vTint.rgb;
    float a = base.a * vTint.a;
    if (a < 0.002) discard;
    c = Fogged(c);
    outColour = uAdditive != 0 ? vec4(c * a, a) : vec4(c, a);
}
)";

}  // namespace

bool Shader3D::Build() {
    program = BuildProgram(kVertex, kFragment, "3D");
    if (!program) {
        Destroy();
        return false;
    }
    auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
    viewProj = at("uViewProj");
    view = at("uView");
    viewport = at("uViewport");
    outline = at("uOutline");
    outlinePass = at("uOutlinePass");
    uvRect = at("uUvRect");
    uvClamp = at("uUvClamp");
    textured = at("uTextured");
    useTexAlpha = at("uUseTexAlpha");
    colour = at("uColour");
    material = at("uMaterial");
    power = at("uPower");
    lighting = at("uLighting");
    light = at("uLight");
    lightDir = at("uLightDir");
    eye = at("uEye");
    fog = at("uFog");
    fogColour = at("uFogColour");
    additive = at("uAdditive");
    outlineColour = at("uOutlineColour");
    glUseProgram(program);
    glUniform1i(at("uTex"), 0);
    return true;
}

void Shader3D::Destroy() {
    if (program) glDeleteProgram(program);
    program = 0;
}

}  // namespace kit
