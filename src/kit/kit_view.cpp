// The kit's 3D section: camera, render switches, world/screen conversions and billboards.
#include <algorithm>
#include <cmath>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/view3d.h"

namespace kit {

// Keeps the camera and the render switches in scene_ and passes them on to the backend. A setter
// changes the stored copy first and then hands over the whole view or state; for the camera and
// the clip planes UpdateView runs in between, so the backend gets the view after its update. The
// conversions, the box test and the billboards read that same stored view, so they follow the
// camera set last.
void Kit::SetCamera(Vec3 eye, Vec3 target) {
    scene_->view.eye = eye;
    scene_->view.target = target;
    UpdateView(scene_->view);
    backend_->SetView3D(scene_->view);
}

void Kit::SetCameraNearFar(float nearPlane, float farPlane) {
    // Refused planes leave the old ones in force. Both tests stay negated because a comparison
    // with NaN is false; written as nearPlane <= 0 the test would let NaN through.
    if (!(nearPlane > 0.0f) || !(farPlane > nearPlane)) return;  // also refuses NaN
    scene_->view.nearPlane = nearPlane;
    scene_->view.farPlane = farPlane;
    UpdateView(scene_->view);
    backend_->SetView3D(scene_->view);
}

Vec3 Kit::CameraEye() const { return scene_->view.eye; }
Vec3 Kit::CameraTarget() const { return scene_->view.target; }

namespace {
// The change must take the state by reference, or it would alter a copy. The backend then receives
// the complete state, so switches set earlier go along with the new one.
template <typename Change>
void ChangeState(Backend& backend, RenderState3D& state, Change change) {
    change(state);
    backend.SetRenderState3D(state);
}
}  // namespace

void Kit::SetFog(bool on) {
    ChangeState(*backend_, scene_->state, [on](RenderState3D& s) { s.fog = on; });
}

void Kit::SetFogRange(float start, float end) {
    ChangeState(*backend_, scene_->state, [start, end](RenderState3D& s) {
        s.fogStart = start;
        s.fogEnd = end;
    });
}

void Kit::SetFogColour(int r, int g, int b) {
    ChangeState(*backend_, scene_->state, [r, g, b](RenderState3D& s) {
        // Clamped before packing: 300 counts as 255 and -5 as 0.
        s.fogColour = Rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    });
}

void Kit::SetLighting(bool on) {
    ChangeState(*backend_, scene_->state, [on](RenderState3D& s) { s.lighting = on; });
}

void Kit::SetDefaultLight(bool on) {
    ChangeState(*backend_, scene_->state, [on](RenderState3D& s) { s.defaultLight = on; });
}

void Kit::SetDepthTest(bool on) {
    ChangeState(*backend_, scene_->state, [on](RenderState3D& s) { s.depthTest = on; });
}

void Kit::SetDepthWrite(bool on) {
    ChangeState(*backend_, scene_->state, [on](RenderState3D& s) { s.depthWrite = on; });
}

void Kit::SetBackCulling(bool on) {
    ChangeState(*backend_, scene_->state, [on](RenderState3D& s) { s.backCulling = on; });
}

// The kit:: is needed: inside the member the plain name finds the member itself and hides the free
// function.
Vec3 Kit::WorldToScreen(Vec3 world) const { return kit::WorldToScreen(scene_->view, world); }

Vec3 Kit::ScreenToWorld(Vec3 screen) const { return kit::ScreenToWorld(scene_->view, screen); }

bool Kit::BoxOutsideView(Vec3 min, Vec3 max) const {
    // The corners may come in any order, axis by axis: x values 5 and 1 become lo 1 and hi 5.
    const Vec3 lo{std::min(min.x, max.x), std::min(min.y, max.y), std::min(min.z, max.z)};
    const Vec3 hi{std::max(min.x, max.x), std::max(min.y, max.y), std::max(min.z, max.z)};
    return BoxOutside(MakeFrustum(scene_->view.viewProjection), lo, hi);
}

void Kit::DrawBillboard(Vec3 position, float cx, float cy, float size, float angle, int image, bool transparent) {
    int w = 0, h = 0;
    // Also guards the division by w below.
    if (!ImageSize(image, w, h) || w <= 0 || h <= 0) return;
    if (!std::isfinite(size) || !std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    Vec3 right, up, forward;
    CameraAxes(scene_->view, right, up, forward);
    // size is the width in world units and the height keeps the image's proportions: size 2 with a
    // 100 x 50 image gives 2 x 1.
    const float width = size, height = size * float(h) / float(w);
    const float c = std::cos(angle), s = std::sin(angle);
    // Image corners as fractions (y down), in the order top-left, top-right, bottom-right, bottom-left.
    static constexpr float kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec3 corners[4];
    for (int i = 0; i < 4; ++i) {
        // cx, cy is the point of the image that lies on position and that the quad turns about.
        // With 0.5, 0.5 and a 2 x 1 quad the top-left corner is x = -1, y = 0.5.
        const float x = (kCorner[i][0] - cx) * width;   // along the screen's right
        const float y = (cy - kCorner[i][1]) * height;  // along the screen's up
        // A positive angle turns clockwise as seen, like DrawRotated.
        const float rx = x * c + y * s, ry = -x * s + y * c;
        // Laid out along the camera's own right and up, so the quad stays parallel to the screen
        // however the camera is turned.
        corners[i] = position + right * rx + up * ry;
    }
    backend_->DrawQuad3D(image, 0, 0, w, h, corners, transparent);
}

}  // namespace kit
