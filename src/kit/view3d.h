// The 3D view the kit keeps: camera, projection and the render switches, shared by the world/screen
// conversions (which work headless too) and by the renderer of the SDL backend.
#pragma once

#include "kit/kit.h"
#include "kit/math3d.h"

namespace kit {

// The world is left-handed as the game's data are: x right, y up, z ahead. Front faces are listed
// clockwise as seen from in front.
struct View3D {
    Vec3 eye{0.0f, 0.0f, -100.0f};
    Vec3 target{0.0f, 0.0f, 0.0f};
    float nearPlane = 1.0f;
    float farPlane = 10000.0f;
    float fovY = 1.0471976f;  // 60 degrees
    Mat4 view;                // world to camera
    Mat4 projection;          // camera to clip (depth -1..1 as OpenGL wants it)
    Mat4 viewProjection;
};

// Recomputes view, projection and viewProjection from the camera values (800 x 600 aspect).
void UpdateView(View3D& v);

struct RenderState3D {
    bool fog = false;
    float fogStart = 0.0f, fogEnd = 10000.0f;
    Colour fogColour = Rgb(255, 255, 255);
    bool lighting = true;
    bool defaultLight = true;
    bool depthTest = true;
    bool depthWrite = true;
    bool backCulling = true;
};

// What the kit remembers of the 3D view between calls.
struct Scene3D {
    View3D view;
    RenderState3D state;
};

// The six planes bounding what the camera sees (left, right, bottom, top, near, far), each as
// a, b, c, d with a*x + b*y + c*z + d >= 0 inside and (a, b, c) of unit length.
struct Frustum {
    float plane[6][4] = {};
};
Frustum MakeFrustum(const Mat4& viewProjection);
bool SphereOutside(const Frustum& f, Vec3 centre, float radius);
// True when all eight corners lie outside one and the same plane.
bool BoxOutside(const Frustum& f, Vec3 min, Vec3 max);

// Screen pixels (800 x 600, y down) and depth 0 (near) .. 1 (far); z = -1 for points behind the eye.
// Worked in double precision from the camera values so that the two are exact inverses.
Vec3 WorldToScreen(const View3D& v, Vec3 world);
Vec3 ScreenToWorld(const View3D& v, Vec3 screen);

// The camera's unit axes in the world: right, up (on screen) and forward (into the screen).
void CameraAxes(const View3D& v, Vec3& right, Vec3& up, Vec3& forward);

}  // namespace kit
