// The SDL kit's billboard batches: the shader, and how a batch is drawn by the 3D pass.
#include "kit/sdl/gl_billboards.h"

#include <cstddef>
#include <cstdio>

#include "kit/sdl/gl_program.h"
#include "kit/sdl/gl_renderer.h"
#include "kit/sdl/gl_renderer3d.h"

namespace kit {
namespace {

// The corner math is BillboardCorners (backend.h) worked per vertex.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;     // 0, 0 the image's top-left .. 1, 1 its bottom-right
layout(location = 1) in vec4 aPositionRoll;
layout(location = 2) in vec4 aRect;       // left, bottom, right, top
layout(location = 3) in vec4 aUvRect;
layout(location = 4) in vec4 aParams;     // opacity, facing, clamp, alpha
uniform mat4 uViewProj;
uniform mat4 uView;
uniform vec3 uEye;
uniform vec3 uCamRight;
uniform vec3 uCamForward;
out vec2 vUv;
out float vDepth;
flat out vec4 vUvRect;
flat out vec4 vParams;

vec3 Unit(vec3 v, vec3 fallback) {
    float len = length(v);
    return len > 1e-4 ? v / len : fallback;
}

void main() {
    vec3 p = aPositionRoll.xyz;
    vec3 away = p - uEye;
    vec3 worldUp = vec3(0.0, 1.0, 0.0);
    vec3 right, up;
    float c = 1.0, s = 0.0;
    if (aParams.y > 1.5) {
        vec3 forward = Unit(away, uCamForward);
        right = Unit(cross(worldUp, forward), uCamRight);
        up = cross(forward, right);
        c = cos(aPositionRoll.w);
        s = sin(aPositionRoll.w);
    } else {
        vec3 level = Unit(vec3(away.x, 0.0, away.z), Unit(vec3(uCamForward.x, 0.0, uCamForward.z), vec3(0.0, 0.0, 1.0)));
        right = cross(worldUp, level);
        up = aParams.y > 0.5 ? level : worldUp;
    }
    float x = mix(aRect.x, aRect.z, aCorner.x);
    float y = mix(aRect.w, aRect.y, aCorner.y);
    vec3 wp = p + right * (x * c + y * s) + up * (-x * s + y * c);
    vUv = aCorner;
    vUvRect = aUvRect;
    vParams = aParams;
    vDepth = (uView * vec4(wp, 1.0)).z;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// Shades one card. vUvRect holds the image's corner in xy and its size in zw, so 0..1 coordinates
// land inside that part of the texture. With the alpha flag off the texel counts as opaque, and
// opacity still applies. Fog keeps a share of the colour that falls linearly with depth: with
// start 100 and end 300, a depth of 250 keeps (300 - 250) / 200 = 0.25. Additive cards leave here
// already multiplied by their alpha, because their blend function adds the colour unscaled.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in float vDepth;
flat in vec4 vUvRect;
flat in vec4 vParams;
uniform sampler2D uTex;
uniform vec3 uBright;
uniform vec4 uFog;         // start, end, on
uniform vec3 uFogColour;
uniform int uAdditive;
out vec4 outColour;

void main() {
    vec2 uv = vParams.z > 0.5 ? clamp(vUv, 0.0, 1.0) : vUv;
    vec4 t = texture(uTex, vUvRect.xy + uv * vUvRect.zw);
    if (vParams.w < 0.5) t.a = 1.0;
    float a = t.a * vParams.x;
    if (a < 0.002) discard;
    vec3 c = min(t.rgb, vec3(1.0)) * uBright;
    if (uFog.z != 0.0) {
        float span = max(uFog.y - uFog.x, 1e-4);
        float f = clamp((uFog.y - vDepth) / span, 0.0, 1.0);
        c = uAdditive != 0 ? c * f : mix(uFogColour, c, f);  // added light fades to nothing
    }
    outColour = uAdditive != 0 ? vec4(c * a, a) : vec4(c, a);
}
)";

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte offset into that
// buffer, hence the cast.
void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

// Links the program, looks up each uniform location once and records the vertex layout in the
// vertex array, so that a draw only binds and uploads. On failure program stays 0, which
// DrawBillboards takes as the sign to draw nothing.
bool BillboardPass::Build() {
    program = BuildProgram(kVertex, kFragment, "billboard");
    if (!program) return false;
    auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
    viewProj = at("uViewProj");
    view = at("uView");
    eye = at("uEye");
    camRight = at("uCamRight");
    camForward = at("uCamForward");
    bright = at("uBright");
    fog = at("uFog");
    fogColour = at("uFogColour");
    additive = at("uAdditive");
    glUseProgram(program);
    // A sampler uniform keeps its value with the program, so this is set once, while the program
    // is current. DrawBillboards has to bind its textures on unit 0 to match.
    glUniform1i(at("uTex"), 0);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &cardBuffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, cardBuffer);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, corner)));
    // Locations 1 to 4 are the four vec4 members of Card in declaration order, 16 bytes apart
    // after the 8 bytes of the corner. Location 3, the uv rectangle, starts at 8 + 2 * 16 = 40.
    // Reordering Card's members means changing the shader's locations too.
    for (GLuint i = 1; i <= 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, card) + (i - 1) * 16));
    }
    glBindVertexArray(0);
    return true;
}

// Needs the GL context current. The names go back to 0, so a second call deletes nothing and
// DrawBillboards refuses to run until Build succeeds again.
void BillboardPass::Destroy() {
    if (cardBuffer) glDeleteBuffers(1, &cardBuffer);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
    program = vao = cardBuffer = 0;
    cards.clear();
    textures.clear();
    adds.clear();
}

// Works in two stages: it first resolves the items into parallel lists of cards, textures and
// additive flags, then sets the shared state, uploads all corners at once and issues one draw for
// each run of neighbours with the same texture and blend.
void GlRenderer3D::DrawBillboards(const BillboardItem* items, int count) {
    if (!ready_ || !billboards_.program || !items || count <= 0) return;
    Flush();  // what was queued before the cards lies behind them
    BillboardPass& pass = billboards_;
    pass.cards.clear();
    pass.textures.clear();
    pass.adds.clear();
    for (int i = 0; i < count; ++i) {
        const BillboardItem& b = items[i];
        Texture3D texture;
        // An item whose image does not resolve is left out of all three lists, so one index still
        // means the same card in each of them.
        if (!ResolveImage(b.image, 0, 0, -1, -1, texture)) continue;
        // The flags travel as floats because they share one vec4 attribute. The shader compares
        // them with thresholds halfway between values, 0.5 and 1.5 for facing.
        BillboardPass::Card card{{b.position.x, b.position.y, b.position.z, b.roll},
                                 {b.left, b.bottom, b.right, b.top},
                                 {texture.uv[0], texture.uv[1], texture.uv[2], texture.uv[3]},
                                 {b.opacity, static_cast<float>(b.facing), texture.clamp ? 1.0f : 0.0f,
                                  texture.alpha ? 1.0f : 0.0f}};
        pass.cards.push_back(card);
        pass.textures.push_back(texture.tex);
        pass.adds.push_back(b.additive ? 1 : 0);
    }
    if (pass.cards.empty() || !renderer_.Ready()) return;

    // Quads still waiting in the 2D batch were asked for earlier and must land beneath the cards.
    // Rebind then selects the target's framebuffer and viewport, and may fall back to the screen,
    // so the target is asked for only after it.
    renderer_.Flush();
    renderer_.Rebind();
    const bool flipY = renderer_.DrawTarget() != kScreen;
    Mat4 viewProj = view_.viewProjection;
    // Images keep their top row first while GL's clip space points up, so clip y is negated for
    // them. The matrix is column-major: element c * 4 + 1 is the y row of column c. This also
    // reverses the triangles' winding, which does no harm as culling is off below.
    if (flipY)
        for (int c = 0; c < 4; ++c) viewProj.m[c * 4 + 1] = -viewProj.m[c * 4 + 1];
    Vec3 right, up, forward;
    CameraAxes(view_, right, up, forward);
    glUseProgram(pass.program);
    glUniformMatrix4fv(pass.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(pass.view, 1, GL_FALSE, view_.view.m);
    glUniform3f(pass.eye, view_.eye.x, view_.eye.y, view_.eye.z);
    glUniform3f(pass.camRight, right.x, right.y, right.z);
    glUniform3f(pass.camForward, forward.x, forward.y, forward.z);
    const float* bright = renderer_.Bright();
    glUniform3f(pass.bright, bright[0], bright[1], bright[2]);
    glUniform4f(pass.fog, state_.fogStart, state_.fogEnd, state_.fog ? 1.0f : 0.0f, 0.0f);
    // The colour is packed as 0xRRGGBB: 0xFF8000 gives 1.0, about 0.5 and 0.0.
    const Colour fc = state_.fogColour;
    glUniform3f(pass.fogColour, float((fc >> 16) & 255) / 255.0f, float((fc >> 8) & 255) / 255.0f,
                float(fc & 255) / 255.0f);
    glActiveTexture(GL_TEXTURE0);
    // A sampler object bound to the unit overrides the filter and wrap settings stored in the
    // texture itself.
    glBindSampler(0, sampler_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    if (state_.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Cards are tested against the depth buffer but do not write to it, so the transparent margin
    // of one card cannot hide another drawn later. Among themselves they cover each other in list
    // order.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);

    glBindVertexArray(pass.vao);
    glBindBuffer(GL_ARRAY_BUFFER, pass.cardBuffer);
    static const float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};  // TL TR BL, BL TR BR
    // Each card is copied into six vertices, so card i owns vertices i * 6 to i * 6 + 5. The draw
    // ranges below rely on this.
    pass.vertices.clear();
    for (const BillboardPass::Card& card : pass.cards)
        for (const auto& corner : kCorners) pass.vertices.push_back({{corner[0], corner[1]}, card});
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(pass.vertices.size() * sizeof(BillboardPass::Vertex));
    // Respecifies the whole buffer rather than writing into it, so draws already issued keep the
    // data they were given.
    glBufferData(GL_ARRAY_BUFFER, bytes, pass.vertices.data(), GL_STREAM_DRAW);
    const std::size_t n = pass.cards.size();
    // Only neighbours are joined, never cards further apart, because blending depends on order.
    // With textures A, A, B and equal flags, the first draw covers vertices 0 to 11 and the second
    // 12 to 17.
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && pass.textures[last] == pass.textures[first] && pass.adds[last] == pass.adds[first])
            ++last;
        // State changes cost more than draws on some drivers: set only what differs from the last run.
        if (first == 0 || pass.adds[first] != pass.adds[first - 1]) {
            if (pass.adds[first]) {
                glBlendFunc(GL_ONE, GL_ONE);
            } else {
                // Alpha has its own factors so that coverage in an image target builds up
                // properly: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it
                // would stay at 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            glUniform1i(pass.additive, pass.adds[first]);
        }
        if (first == 0 || pass.textures[first] != pass.textures[first - 1])
            glBindTexture(GL_TEXTURE_2D, pass.textures[first]);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>((last - first) * 6));
        ++drawCalls_;
        ++billboardRuns_;
        first = last;
    }
    EndPass();
}

}  // namespace kit
