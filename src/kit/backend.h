// What a kit backend supplies: the window and its events, pixels, fonts and audio output.
// The SDL backend does it for real; the headless one keeps the same books without a window or sound card.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "kit/model/model_draw.h"
#include "kit/view3d.h"

namespace kit {

// What happened since the last pump.
struct InputEvents {
    bool closeRequested = false;
    bool activityChanged = false;
    bool active = true;
    std::vector<int> keysDown;  // key codes that went down, in order (for text fields)
    std::vector<int> keysUp;
    bool mouseMoved = false;
    int mouseX = 0, mouseY = 0;  // in screen pixels (800 x 600), already unscaled from the window
    std::vector<int> buttonsDown;  // kMouseLeft, kMouseRight, kMouseMiddle
    std::vector<int> buttonsUp;
    int wheel = 0;
    std::string typedUtf8;  // committed text typed since the last pump
    std::vector<PadEvent> pads;  // game pads plugged in, pulled out, buttons and stick, in order
};

// A point of a quad on the draw target, in pixels.
struct Point {
    float x = 0, y = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool Headless() const = 0;
    virtual BoxAnswer NativeMessageBox(std::string_view captionUtf8, std::string_view textUtf8,
                                       BoxButtons buttons, BoxIcon icon, BoxAnswer fallback) = 0;
    virtual int Init(const StartOptions& options, std::string_view captionUtf8) = 0;  // < 0 failure
    virtual void Shutdown() = 0;
    virtual void PumpEvents(InputEvents& out) = 0;
    virtual void WarpMouse(int x, int y) = 0;
    virtual void ShowCursor(bool shown) = 0;
    virtual void SetTextInputActive(bool active) = 0;

    // ---- 2D ----
    virtual void Clear() = 0;  // the current draw target, to black (transparent for alpha images)
    virtual void Present() = 0;
    // True when Present already waits for the display's refresh, so the kit need not pace.
    virtual bool PacesItself() const = 0;
    virtual void SetDrawTarget(int image) = 0;  // kScreen or a made image
    virtual int MakeImage(int w, int h, bool alpha) = 0;
    virtual int LoadImage(const std::string& diskPath) = 0;
    // A w x h part of an image as an image of its own sharing the pixels (kInvalid when outside).
    // Deleting the parent later does not invalidate its parts: the pixels live while any part does.
    virtual int SubImage(int image, int x, int y, int w, int h) = 0;
    virtual void DeleteImage(int image) = 0;
    virtual bool ImageSize(int image, int& w, int& h) const = 0;
    // Draws the source rectangle of an image onto the quad (top-left, top-right, bottom-right,
    // bottom-left), with the current blend and brightness. `transparent` honours the image's alpha.
    virtual void DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Point quad[4],
                          bool transparent) = 0;
    virtual void SetBlend(Blend mode, int alpha) = 0;
    virtual void SetBright(int r, int g, int b) = 0;
    virtual void FillRect(float x1, float y1, float x2, float y2, Colour colour) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, Colour colour) = 0;
    virtual int MakeFont(int size, int thickness) = 0;
    virtual void DeleteFont(int font) = 0;
    virtual void DrawString(int x, int y, std::string_view utf8, Colour colour, int font, int edge) = 0;
    virtual int StringWidth(std::string_view utf8, int font) = 0;
    virtual int FontHeight(int font) = 0;
    virtual int CaptureScreen() = 0;  // a new 800 x 600 image with the screen's current pixels
    // Saves the screen's rectangle (x2, y2 exclusive) as PNG. 0 ok, -1 failure. The folder must exist.
    virtual int SaveScreenPng(const std::string& diskPath, int x1, int y1, int x2, int y2) = 0;

    // ---- 3D ----
    // The camera and the render switches for what is drawn from now on.
    virtual void SetView3D(const View3D& view) = 0;
    virtual void SetRenderState3D(const RenderState3D& state) = 0;
    // Draws one model copy. A backend may queue it and draw queued copies of one model together
    // (instanced), as long as everything queued is drawn before the next 2D draw, target change,
    // capture, save or Present, with the view and switches that were set when it was queued, and
    // with translucent copies (opacity below 1, additive mode) drawn after the opaque ones, farthest first.
    virtual void DrawModel(const ModelDrawItem& item) = 0;
    // A textured quad in the world (corners: top-left, top-right, bottom-right, bottom-left as seen),
    // with the current blend and brightness; drawn with the translucent copies when `transparent`.
    virtual void DrawQuad3D(int image, int srcX, int srcY, int srcW, int srcH, const Vec3 corners[4],
                            bool transparent) = 0;
    // Draws the cards (already checked by the kit) in their order, after everything queued before,
    // with the current brightness: alpha-blended, fogged, depth-tested without writing depth.
    virtual void DrawBillboards(const BillboardItem* items, int count) = 0;

    // ---- sound ----
    virtual int LoadSound(const std::string& diskPath, bool positional, bool streamed) = 0;
    virtual int DuplicateSound(int sound) = 0;
    virtual void DeleteSound(int sound) = 0;
    virtual void PlaySound(int sound, bool loop, bool fromStart) = 0;
    virtual void StopSound(int sound) = 0;
    virtual bool SoundPlaying(int sound) = 0;
    virtual void SetSoundVolume(int sound, int volume) = 0;
    virtual void SetSoundPosition(int sound, float x, float y, float z) = 0;
    virtual void SetSoundRadius(int sound, float radius) = 0;
    virtual void SetListener(float x, float y, float z, float fx, float fy, float fz) = 0;
    virtual void SetListenerVelocity(float x, float y, float z) = 0;
    // Called once a frame with the kit's clock: refills streams, ends finished headless sounds.
    virtual void UpdateAudio(int nowMs) = 0;

    // ---- movies ----
    // Replaces all pixels of an image made by MakeImage with w x h top-down 0x00RRGGBB values. False
    // when the image is not one of that size.
    virtual bool WriteImagePixels(int image, const std::uint32_t* rgb, int w, int h) { return false; }
    // A queue of raw 16-bit stereo sound at `rate` frames a second, played in the order it is put in
    // as long as it is fed. kInvalid when there is no sound output.
    virtual int OpenSoundQueue(int rate) { return kInvalid; }
    virtual void QueueSound(int queue, const std::int16_t* stereo, int frames) {}
    // The sample frames of the queue already heard; -1 when unknown.
    virtual long long SoundQueuePlayed(int queue) { return -1; }
    virtual void CloseSoundQueue(int queue) {}
};

// The world corners (top-left, top-right, bottom-right, bottom-left as seen) of a batch card under
// the view: what the SDL backend's shader computes on the card's four corners.
void BillboardCorners(const View3D& view, const BillboardItem& item, Vec3 out[4]);

}  // namespace kit
