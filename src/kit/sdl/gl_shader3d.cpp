// The SDL kit's 3D shaders.
#include "kit/sdl/gl_shader3d.h"
#include "kit/sdl/gl_program.h"

#include <cstdio>
#include <string>

namespace kit {
namespace {

// What every vertex shader of the pass starts with: the attributes, the view, and the outline hull's
// push, shared by the general program and the programs made for one set of features.
const char* kVertexCommon = R"(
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

vec3 SafeNormalize(vec3 v) {
    float len = length(v);
    return len > 1e-12 ? v / len : vec3(0.0);
}

// The outline hull's corner at world place wp (clip: where it lies on screen): pushed out along its
// outward direction h by a share of the model's size, but never less than a pixel or so across or
// down on screen, so far ships keep a crisp edge. wp becomes the pushed place; returns its clip place.
vec4 PushHull(inout vec4 wp, vec3 h, vec4 clip) {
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
    return pushed;
}
)";

// The general program: every feature switched by uniforms.
const char* kVertex = R"(
uniform int uOutlinePass;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out float vDepth;
out vec4 vTint;

void main() {
    mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
    vec4 wp = world * vec4(aPos, 1.0);
    vNormal = SafeNormalize(mat3(world) * aNormal);
    vUv = aUv;
    vTint = aTint;
    vec4 clip = uViewProj * wp;
    if (uOutlinePass != 0) clip = PushHull(wp, mat3(world) * aHull, clip);
    vWorld = wp.xyz;
    vDepth = (uView * wp).z;
    gl_Position = clip;
}
)";

// The fragment stage of the general program, which stands in for any variant that is unavailable,
// so its arithmetic has to agree with kSpecialFragment. Light scales the base colour by diffuse
// times the sun's share, plus ambient times 0.4, plus emissive: 0.8 diffuse, 0.5 ambient, no
// emissive and a sun share of 0.5 give 0.4 + 0.2 = 0.6. Specular is added, the sum capped at 1,
// and only then does the tint apply, so a dark tint also dims the highlight. Fog from 100 to 300
// leaves a quarter of the colour at depth 250.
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


// The programs made for one set of features: what does not change across a triangle is worked per
// corner (texture placement, colour and brightness, diffuse light, the fog's linear part) and the
// fragment keeps only what must be per pixel (the texture, the fog's clamp, specular light).
const char* kSpecialVertex = R"(
uniform vec4 uFog;         // start, end
uniform vec4 uColour;
uniform vec4 uUvRect;
#ifdef OUTLINE
uniform vec3 uOutlineColour;
#endif
#ifdef LIT
uniform vec4 uMaterial;    // diffuse, ambient, emissive, specular
uniform int uLight;
uniform vec3 uLightDir;
out vec2 vLight;           // the light factor of the front and of the back face
PER_DRAW out vec4 vTint;
#endif
#ifdef SHINE
out vec3 vNormal;
out vec3 vWorld;
#endif
#ifdef LAYERS
uniform vec4 uLayerRect;
uniform vec4 uLayerMap;    // layer uv = uv * xy + zw
uniform vec4 uLayerColour;
out vec2 vLayerUv;
PER_DRAW out vec4 vLayerMul;
#endif
out vec2 vUv;
PER_DRAW out vec4 vMul;
out float vFog;

void main() {
    mat4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3);
    vec4 wp = world * vec4(aPos, 1.0);
    vec4 clip = uViewProj * wp;
#ifdef OUTLINE
    clip = PushHull(wp, mat3(world) * aHull, clip);
    vMul = vec4(uOutlineColour * aTint.rgb, 1.0);
#elif defined(LIT)
    vMul = uColour;
    vTint = aTint;
    vec3 n = SafeNormalize(mat3(world) * aNormal);
    float toward = uLight != 0 ? dot(n, uLightDir) : 0.0;
    float rest = uMaterial.y * 0.4 + uMaterial.z;
    vLight = vec2(uMaterial.x * max(toward, 0.0) + rest, uMaterial.x * max(-toward, 0.0) + rest);
#else
    vMul = uColour * aTint;
#endif
#ifdef SHINE
    vNormal = n;
    vWorld = wp.xyz;
#endif
#ifdef CLAMP_UV
    vUv = aUv;
#else
    vUv = uUvRect.xy + aUv * uUvRect.zw;
#endif
#ifdef LAYERS
    vLayerUv = uLayerRect.xy + (aUv * uLayerMap.xy + uLayerMap.zw) * uLayerRect.zw;
    vLayerMul = uLayerColour * aTint;
#endif
    vFog = (uFog.y - (uView * wp).z) / max(uFog.y - uFog.x, 1e-4);
    gl_Position = clip;
}
)";

// The fog arrives unclamped because clamping at the corners would bend it. With fog from 100 to
// 300, corners at depths 0 and 600 carry 1.5 and -1.5, so the middle, at 300, correctly gets 0;
// corners clamped to 1 and 0 would make it 0.5. Clamped texture coordinates are likewise limited
// per pixel, before being placed in the larger texture. The discard is compiled in only where
// alpha can matter, since its mere presence delays the depth test. A layer is mixed over the base
// by its own alpha before fog, so both fade together.
const char* kSpecialFragment = R"(
in vec2 vUv;
PER_DRAW in vec4 vMul;
in float vFog;
uniform sampler2D uTex;
uniform vec4 uUvRect;
uniform vec3 uFogColour;
#ifdef LIT
in vec2 vLight;
PER_DRAW in vec4 vTint;
#endif
#ifdef SHINE
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uMaterial;
uniform float uPower;
uniform vec3 uLightDir;
uniform vec3 uEye;
#endif
#ifdef LAYERS
in vec2 vLayerUv;
PER_DRAW in vec4 vLayerMul;
uniform sampler2D uLayerTex;
#endif
out vec4 outColour;

void main() {
    vec4 base = vMul;
#if defined(TEXTURED) && !defined(OUTLINE)
#ifdef CLAMP_UV
    vec4 t = texture(uTex, uUvRect.xy + clamp(vUv, 0.0, 1.0) * uUvRect.zw);
#else
    vec4 t = texture(uTex, vUv);
#endif
#ifdef TEX_ALPHA
    base *= t;
#else
    base.rgb *= t.rgb;
#endif
#endif
    vec3 c = base.rgb;
    float a = base.a;
#ifdef LIT
    c *= gl_FrontFacing ? vLight.x : vLight.y;
#ifdef SHINE
    float len = length(vNormal);
    vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0);
    if (!gl_FrontFacing) n = -n;
    if (uMaterial.w > 0.0 && dot(n, uLightDir) > 0.0) {
        vec3 h = normalize(uLightDir + normalize(uEye - vWorld));
        c += vec3(uMaterial.w * pow(max(dot(n, h), 0.0), max(uPower, 1.0)));
    }
#endif
    c = min(c, vec3(1.0)) * vTint.rgb;
    a *= vTint.a;
#endif
#ifdef LAYERS
    vec4 layer = texture(uLayerTex, vLayerUv) * vLayerMul;
    c = mix(c, layer.rgb, layer.a);
#endif
#if defined(TEX_ALPHA) || defined(BLENDED)
    if (a < 0.002) discard;
#endif
#ifdef FOG
    float f = clamp(vFog, 0.0, 1.0);
#ifdef ADDITIVE
    c *= f;
#else
    c = mix(uFogColour, c, f);
#endif
#endif
#ifdef ADDITIVE
    outColour = vec4(c * a, a);
#else
    outColour = vec4(c, a);
#endif
}
)";

// Builds the head shared by both stages of a variant. Vertex outputs and fragment inputs sit
// behind the same names, so giving both stages one head keeps them matching. Textured plus fog,
// for example, yields the version line, the defines TEXTURED and FOG, and then PER_DRAW.
std::string Defines(unsigned features) {
    static const struct {
        unsigned bit;
        const char* name;
    } kNames[] = {{kShadeTextured, "TEXTURED"}, {kShadeTexAlpha, "TEX_ALPHA"}, {kShadeClampUv, "CLAMP_UV"},
                  {kShadeLit, "LIT"},           {kShadeShine, "SHINE"},        {kShadeFog, "FOG"},
                  {kShadeBlended, "BLENDED"},   {kShadeAdditive, "ADDITIVE"},  {kShadeOutline, "OUTLINE"},
                  {kShadeLayers, "LAYERS"}};
    // GLSL wants the version before anything but comments and blank space, so this head must come
    // first when the sources are joined.
    std::string out = "#version 330 core\n";
    for (const auto& n : kNames)
        if (features & n.bit) out += std::string("#define ") + n.name + "\n";
    // A copy's colour, brightness and opacity are the same at each of its corners: taken from one
    // corner, not interpolated.
    out += (features & kShadePerDraw) ? "#define PER_DRAW flat\n" : "#define PER_DRAW\n";
    return out;
}

// Looks up each uniform once after linking. A name the program does not declare, or declares but
// never uses, gives -1, and GL ignores values sent there; the drawing code relies on this to fill
// general and special programs with the same calls.
void Locate(Program3D& p) {
    auto at = [&p](const char* name) { return glGetUniformLocation(p.program, name); };
    p.viewProj = at("uViewProj");
    p.view = at("uView");
    p.viewport = at("uViewport");
    p.outline = at("uOutline");
    p.outlinePass = at("uOutlinePass");
    p.uvRect = at("uUvRect");
    p.uvClamp = at("uUvClamp");
    p.textured = at("uTextured");
    p.useTexAlpha = at("uUseTexAlpha");
    p.colour = at("uColour");
    p.material = at("uMaterial");
    p.power = at("uPower");
    p.lighting = at("uLighting");
    p.light = at("uLight");
    p.lightDir = at("uLightDir");
    p.eye = at("uEye");
    p.fog = at("uFog");
    p.fogColour = at("uFogColour");
    p.additive = at("uAdditive");
    p.outlineColour = at("uOutlineColour");
    p.layerRect = at("uLayerRect");
    p.layerMap = at("uLayerMap");
    p.layerColour = at("uLayerColour");
    // glUniform needs the program bound. It stays bound afterwards, so a caller that tracks the
    // current program has to bind its own choice again, as UseProgram does when it meets a new
    // variant.
    glUseProgram(p.program);
    // The units match the drawing code: SetMaterial binds the base picture on unit 0, DrawSurfaces
    // the layer on unit 1. They never change, so setting them once per program is enough.
    glUniform1i(at("uTex"), 0);
    glUniform1i(at("uLayerTex"), 1);
}

}  // namespace

// Only the general program is built here; variants wait until a draw first asks for them. The
// general one is what every failed variant falls back to, so without it the whole build counts as
// failed.
bool Shaders3D::Build() {
    general_ = Program3D{};
    const std::string vs = std::string("#version 330 core\n") + kVertexCommon + kVertex;
    general_.program = BuildProgram(vs.c_str(), kFragment, "3D");
    if (!general_.program) {
        Destroy();
        return false;
    }
    Locate(general_);
    return true;
}

// Returns the variant for one exact set of feature bits, building it at the first request, which
// can fall in the middle of a pass. Null means that the caller should use the general program. The
// pointer leads into variants_ and is no longer valid after Destroy.
Program3D* Shaders3D::Get(unsigned features) {
    auto found = variants_.find(features);
    // An entry without a program is an earlier failure; answering null at once avoids compiling
    // the same failing source at each draw.
    if (found != variants_.end()) return found->second.program ? &found->second : nullptr;
    // The entry is made before the build, so that it exists even when the build fails.
    Program3D& p = variants_[features];
    const std::string head = Defines(features);
    // The head goes in front of both sources. kVertexCommon follows it in the vertex stage because
    // kSpecialVertex uses its attributes, SafeNormalize and PushHull.
    const std::string vs = head + kVertexCommon + kSpecialVertex, fs = head + kSpecialFragment;
    p.program = BuildProgram(vs.c_str(), fs.c_str(), "3D variant");
    if (!p.program) return nullptr;  // remembered as failed: the general program stands in
    Locate(p);
    return &p;
}

// Needs the GL context that owns the programs to be current. A second call finds no programs and
// does nothing; Build also comes here when the general program fails.
void Shaders3D::Destroy() {
    if (general_.program) glDeleteProgram(general_.program);
    general_ = Program3D{};
    for (auto& [features, p] : variants_)
        if (p.program) glDeleteProgram(p.program);
    // This forgets failed variants too, so they are tried again if asked for later.
    variants_.clear();
}

}  // namespace kit
