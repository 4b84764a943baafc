// The SDL kit's GL renderer: the 800 x 600 screen framebuffer the game draws into, draw targets,
// images, the 2D batcher, and the blit of the screen to the window. A 3D pass can share its
// context and render into ScreenFramebuffer() between 2D draws (call Flush first, Rebind after).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/sdl/gl_batch.h"
#include "kit/sdl/gl_textures.h"

namespace kit {

// Whether every pixel of w x h RGBA pixels (rows `pitch` bytes apart) has a full alpha; false for
// no pixels or a pitch shorter than a row.
bool FullAlpha(const std::uint8_t* rgba, int w, int h, int pitch);

class GlRenderer {
public:
    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Init();      // the GL 3.3 context must be current; false (with a message) on failure
    void Shutdown();  // frees all GL objects; safe twice
    bool Ready() const { return ready_; }

    GLuint ScreenFramebuffer() const { return screenFbo_; }
    TextureTable& Textures() { return textures_; }
    const QuadBatch& Batch() const { return batch_; }
    void Flush() { batch_.Flush(); }
    void Rebind();  // binds the current draw target again after someone else bound another

    void SetDrawTarget(int image);
    int DrawTarget() const { return target_; }
    void Clear();
    // Shows the screen in the window's default framebuffer (drawable pixels), letterboxed: the one
    // full-screen copy of a frame.
    void PresentTo(int drawableW, int drawableH);
    // On: the window is cleared only when the screen leaves bars beside it. Off: always, before the copy.
    void SetClearOnlyBars(bool on) { clearOnlyBars_ = on; }

    int MakeImage(int w, int h, bool alpha);
    int LoadImage(const std::string& diskPath);
    int SubImage(int image, int x, int y, int w, int h);
    // Replaces the pixels of a whole w x h image with 0x00RRGGBB values (movie pictures).
    bool WriteImagePixels(int image, const std::uint32_t* rgb, int w, int h);
    void DeleteImage(int image);
    bool ImageSize(int image, int& w, int& h) const;

    void SetBlend(Blend mode, int alpha) {
        blend_ = mode;
        blendAlpha_ = alpha;
        batch_.SetBlend(mode, alpha);
    }
    Blend BlendMode() const { return blend_; }
    int BlendAlpha() const { return blendAlpha_; }
    void SetBright(int r, int g, int b);
    const float* Bright() const { return bright_; }  // r, g, b in 0..1

    // Runs before every draw, target change, capture, save and present: the 3D pass draws what it
    // has queued there, so that everything lands in the order it was asked for.
    void SetBeforeDraw(std::function<void()> hook) { beforeDraw_ = std::move(hook); }
    void DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Point quad[4], bool transparent);
    // Draws a whole texture of the table (text) with its alpha, tinted by the brightness.
    void DrawTexture(int texture, float x, float y);
    void FillRect(float x1, float y1, float x2, float y2, Colour colour);
    void DrawLine(float x1, float y1, float x2, float y2, Colour colour);

    int CaptureScreen();
    int SaveScreenPng(const std::string& diskPath, int x1, int y1, int x2, int y2);

private:
    void AddTextureQuad(const GlTexture& tex, float sx, float sy, float sw, float sh, const Point quad[4],
                        bool useAlpha, float r, float g, float b);
    bool TargetAlpha() const;
    void BeforeDraw() {
        if (beforeDraw_) beforeDraw_();
    }

    bool ready_ = false;
    GLuint screenFbo_ = 0, screenTex_ = 0, screenDepth_ = 0;
    TextureTable textures_;
    QuadBatch batch_;
    int white_ = -1;
    int target_ = kScreen;
    float bright_[3] = {1, 1, 1};
    Blend blend_ = Blend::None;
    int blendAlpha_ = 255;
    std::function<void()> beforeDraw_;
    bool clearOnlyBars_ = true;
    std::vector<std::uint8_t> upload_;  // RGBA bytes of the last picture written into an image
};

}  // namespace kit
