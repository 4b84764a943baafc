// The SDL kit's GL renderer: screen framebuffer, targets, images, capture and present.
#include "kit/sdl/gl_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/sdl/sdl_input.h"

namespace kit {

// Draws 2D content into an off-screen screen buffer of fixed size, or into images, and scales that
// buffer onto the window when presenting. Images are rectangles on reference-counted textures, and
// several may share one. Drawing calls turn into textured quads that gather in the batch. Whatever
// changes the target, a texture or the framebuffer first calls BeforeDraw and flushes the batch,
// so that queued quads are drawn with the state they were meant for, and calls Rebind afterwards
// if it bound another framebuffer.
bool FullAlpha(const std::uint8_t* rgba, int w, int h, int pitch) {
    if (!rgba || w <= 0 || h <= 0 || pitch < w * 4) return false;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// Needs a current GL context. Any failure after the version check goes through Shutdown, so a
// failed start leaves nothing behind and may be tried again.
bool GlRenderer::Init() {
    if (ready_) return true;
    // The version comes as ten times the major number plus the minor one, so 33 means 3.3.
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "kit: OpenGL 3.3 is needed, this context gives %d.%d\n",
                     epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    textures_.SetMaxSize(std::clamp<int>(maxSize, 64, 16384));

    glGenTextures(1, &screenTex_);
    glBindTexture(GL_TEXTURE_2D, screenTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kScreenWidth, kScreenHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &screenDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kScreenWidth, kScreenHeight);
    glGenFramebuffers(1, &screenFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "kit: the screen framebuffer cannot be made\n");
        Shutdown();
        return false;
    }
    // Plain fills and lines sample this single white texel and get their colour from the
    // multiplier, so they can share a batch with pictures.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = textures_.CreateTexture(1, 1, white, 4);
    if (white_ < 0 || !batch_.Init()) {
        Shutdown();
        return false;
    }
    // Set before the two calls below, which return at once while the renderer is not ready.
    ready_ = true;
    target_ = kScreen;
    Rebind();
    Clear();
    return true;
}

// Copes with a half-finished Init and with repeated calls, since names that are 0 are skipped and
// the others are reset to 0.
void GlRenderer::Shutdown() {
    batch_.Shutdown();
    textures_.Clear();
    white_ = -1;
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    if (screenTex_) glDeleteTextures(1, &screenTex_);
    screenFbo_ = screenDepth_ = screenTex_ = 0;
    target_ = kScreen;
    ready_ = false;
}

// Puts the framebuffer, viewport and batch projection back in step with target_. If the target
// image or its framebuffer no longer exists, the screen takes its place.
void GlRenderer::Rebind() {
    if (!ready_) return;
    const GlImage* img = target_ == kScreen ? nullptr : textures_.Image(target_);
    const GlTexture* tex = img ? textures_.Texture(img->texture) : nullptr;
    if (tex && tex->fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, tex->fbo);
        // An image may be only a part of its texture. The viewport is moved to that part, while
        // the batch keeps using coordinates from the image's own top-left corner.
        glViewport(img->x, img->y, img->w, img->h);
        batch_.SetTarget(img->w, img->h, false);
    } else {
        target_ = kScreen;
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        batch_.SetTarget(kScreenWidth, kScreenHeight, true);
    }
}

// An image that cannot be drawn to is replaced by the screen with a message, so drawing that
// follows always has a target.
void GlRenderer::SetDrawTarget(int image) {
    if (!ready_) return;
    BeforeDraw();
    // The waiting quads belong to the old target and must be drawn before it changes.
    batch_.Flush();
    const GlImage* img = image == kScreen ? nullptr : textures_.Image(image);
    const GlTexture* tex = img ? textures_.Texture(img->texture) : nullptr;
    if (image != kScreen && !(tex && tex->fbo)) {
        std::fprintf(stderr, "kit: image %d cannot be a draw target; drawing to the screen\n", image);
        image = kScreen;
    }
    target_ = image;
    Rebind();
}

bool GlRenderer::TargetAlpha() const {
    const GlImage* img = target_ == kScreen ? nullptr : textures_.Image(target_);
    return img && img->alpha;
}

void GlRenderer::Clear() {
    if (!ready_) return;
    BeforeDraw();
    batch_.Flush();
    // Rebind may fall back to the screen, so the target image is looked up only afterwards.
    Rebind();
    const GlImage* img = target_ == kScreen ? nullptr : textures_.Image(target_);
    if (img) {
        // glClear ignores the viewport, so the scissor box is what keeps the rest of a shared
        // texture from being wiped.
        glEnable(GL_SCISSOR_TEST);
        glScissor(img->x, img->y, img->w, img->h);
    }
    // A target with alpha starts out fully transparent, the others opaque black.
    glClearColor(0, 0, 0, TargetAlpha() ? 0.0f : 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(img ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Copies the finished screen into the window's own framebuffer, fitted into its size with bars
// where the shapes differ. Swapping the window's buffers is not done here.
void GlRenderer::PresentTo(int drawableW, int drawableH) {
    if (!ready_) return;
    BeforeDraw();
    batch_.Flush();
    Letterbox box = FitScreen(drawableW, drawableH);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW, drawableH);
    glDisable(GL_SCISSOR_TEST);
    // A software renderer pays for every pixel cleared: the copy covers a window of the screen's size.
    const bool bars = box.x > 0 || box.y > 0 || box.w < drawableW || box.h < drawableH;
    if (bars || !clearOnlyBars_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    // Both are bottom row first, so no flip; the box is centred, so its y is the same either way.
    glBlitFramebuffer(0, 0, kScreenWidth, kScreenHeight, box.x, box.y, box.x + box.w, box.y + box.h,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Returns from the window's framebuffer to the current target, so drawing can go on straight
    // away.
    Rebind();
}

// Makes an image that can also be a draw target. The new texture has no defined contents, so it is
// cleared before anyone can draw from it.
int GlRenderer::MakeImage(int w, int h, bool alpha) {
    if (!ready_) return kInvalid;
    BeforeDraw();
    batch_.Flush();
    int tex = textures_.CreateTexture(w, h, nullptr, 0);
    if (tex < 0) return kInvalid;
    if (!textures_.AttachFramebuffer(tex)) {
        // The image entry does not exist yet, so the texture has to be released by hand.
        textures_.Release(tex);
        Rebind();
        return kInvalid;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, textures_.Texture(tex)->fbo);
    // The scissor test would limit the clear, and its box may come from some other target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, alpha ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Rebind();
    return textures_.AddImage(tex, 0, 0, w, h, alpha);
}

int GlRenderer::LoadImage(const std::string& diskPath) {
    if (!ready_) return kInvalid;
    SDL_Surface* loaded = IMG_Load(diskPath.c_str());
    if (!loaded) {
        std::fprintf(stderr, "kit: cannot load image %s: %s\n", diskPath.c_str(), IMG_GetError());
        return kInvalid;
    }
    // Has to be asked of the surface as loaded: after the conversion below every surface has an
    // alpha channel, whatever the file contained.
    bool alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return kInvalid;
    int tex = -1;
    bool solid = false;
    if (SDL_LockSurface(rgba) == 0) {
        const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
        // The pitch is passed along because SDL may pad the rows beyond width * 4 bytes.
        tex = textures_.CreateTexture(rgba->w, rgba->h, pixels, rgba->pitch);
        // Solid marks an image that has an alpha channel but no pixel that uses it. Images without
        // alpha are not scanned.
        solid = alpha && FullAlpha(pixels, rgba->w, rgba->h, rgba->pitch);
        SDL_UnlockSurface(rgba);
    }
    int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    if (tex < 0) {
        std::fprintf(stderr, "kit: image %s (%d x %d) cannot become a texture\n", diskPath.c_str(), w, h);
        return kInvalid;
    }
    const int image = textures_.AddImage(tex, 0, 0, w, h, alpha);
    textures_.SetSolid(image, solid);
    return image;
}

// Replaces all pixels of an image and refuses any other size, so a write cannot spill into its
// neighbours on a shared texture.
bool GlRenderer::WriteImagePixels(int image, const std::uint32_t* rgb, int w, int h) {
    const GlImage* img = textures_.Image(image);
    if (!ready_ || !rgb || !img || img->w != w || img->h != h) return false;
    const GlTexture* tex = textures_.Texture(img->texture);
    if (!tex) return false;
    BeforeDraw();
    batch_.Flush();  // quads already batched with this texture draw with its old pixels
    upload_.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
        // Pixels come as 0xRRGGBB and GL wants the bytes in the order red, green, blue, alpha:
        // 0x336699 becomes 33, 66, 99, FF. The top byte of the input is ignored.
        upload_[4 * i] = static_cast<std::uint8_t>(rgb[i] >> 16);
        upload_[4 * i + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
        upload_[4 * i + 2] = static_cast<std::uint8_t>(rgb[i]);
        upload_[4 * i + 3] = 255;
    }
    glBindTexture(GL_TEXTURE_2D, tex->tex);
    // Unpack settings are global to the context, so both are set here to say that the rows are
    // tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, img->x, img->y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, upload_.data());
    // Pictures are scaled up on the screen: smooth them rather than show blocks.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

// Makes an image that shares the pixels of another instead of copying them, so later changes to
// the one show in the other.
int GlRenderer::SubImage(int image, int x, int y, int w, int h) {
    const GlImage* img = textures_.Image(image);
    // The far edges are tested by subtraction, as x + w could overflow. In an image 100 wide, a
    // part 30 wide may start at 70 at most.
    if (!img || x < 0 || y < 0 || w <= 0 || h <= 0 || x > img->w - w || y > img->h - h) return kInvalid;
    GlImage copy = *img;  // AddImage may move the table
    // Each image holds its own reference, so the part stays usable after the image it was cut from
    // is deleted. Its origin is added to the source's origin, which lets parts be cut from parts.
    textures_.AddRef(copy.texture);
    const int part = textures_.AddImage(copy.texture, copy.x + x, copy.y + y, w, h, copy.alpha);
    // Any part of a fully opaque image is fully opaque too, so the mark carries over without a new
    // scan.
    textures_.SetSolid(part, copy.solid);
    return part;
}

void GlRenderer::DeleteImage(int image) {
    if (!textures_.Image(image)) return;
    BeforeDraw();
    batch_.Flush();  // the pending quads may sample this texture
    // The target is moved away while the image still exists, so that target_ does not go on naming
    // a deleted image.
    if (image == target_) SetDrawTarget(kScreen);
    textures_.DeleteImage(image);
}

bool GlRenderer::ImageSize(int image, int& w, int& h) const {
    const GlImage* img = textures_.Image(image);
    if (!img) return false;
    w = img->w;
    h = img->h;
    return true;
}

// Sets the multiplier for quads, fills and lines. It is read as each one is added, so a change
// needs no flush of its own.
void GlRenderer::SetBright(int r, int g, int b) {
    bright_[0] = static_cast<float>(std::clamp(r, 0, 255)) / 255.0f;
    bright_[1] = static_cast<float>(std::clamp(g, 0, 255)) / 255.0f;
    bright_[2] = static_cast<float>(std::clamp(b, 0, 255)) / 255.0f;
}

// Turns a source rectangle in texels into 0..1 coordinates: on a texture 256 wide, sx 64 and sw 32
// give 0.25 and 0.375. The corners must come in the order top-left, top-right, bottom-right,
// bottom-left, or the picture is twisted.
void GlRenderer::AddTextureQuad(const GlTexture& tex, float sx, float sy, float sw, float sh,
                                const Point quad[4], bool useAlpha, float r, float g, float b) {
    const float u0 = sx / static_cast<float>(tex.w), u1 = (sx + sw) / static_cast<float>(tex.w);
    const float v0 = sy / static_cast<float>(tex.h), v1 = (sy + sh) / static_cast<float>(tex.h);
    const QuadCorner corners[4] = {{quad[0].x, quad[0].y, u0, v0},
                                   {quad[1].x, quad[1].y, u1, v0},
                                   {quad[2].x, quad[2].y, u1, v1},
                                   {quad[3].x, quad[3].y, u0, v1}};
    batch_.Add(tex.tex, corners, useAlpha, r, g, b);
}

void GlRenderer::DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Point quad[4],
                          bool transparent) {
    if (!ready_ || !quad) return;
    BeforeDraw();
    const GlImage* img = textures_.Image(image);
    if (!img || srcX < 0 || srcY < 0 || srcW <= 0 || srcH <= 0 || srcX > img->w - srcW || srcY > img->h - srcH)
        return;
    const GlTexture* tex = textures_.Texture(img->texture);
    if (!tex) return;
    // An image cannot be drawn into itself.
    const GlImage* target = target_ == kScreen ? nullptr : textures_.Image(target_);
    // Compares textures rather than image numbers, because two images may be parts of one texture,
    // and sampling a texture while rendering into it is undefined in GL.
    if (target && target->texture == img->texture) return;
    AddTextureQuad(*tex, static_cast<float>(img->x + srcX), static_cast<float>(img->y + srcY),
                   static_cast<float>(srcW), static_cast<float>(srcH), quad, transparent, bright_[0],
                   bright_[1], bright_[2]);
}

// Takes a texture number, not an image number, and draws the whole texture at its own size with
// its alpha.
void GlRenderer::DrawTexture(int texture, float x, float y) {
    const GlTexture* tex = ready_ ? textures_.Texture(texture) : nullptr;
    if (!tex) return;
    BeforeDraw();
    const float w = static_cast<float>(tex->w), h = static_cast<float>(tex->h);
    const Point quad[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    AddTextureQuad(*tex, 0, 0, w, h, quad, true, bright_[0], bright_[1], bright_[2]);
}

namespace {
void ColourParts(Colour c, const float bright[3], float& r, float& g, float& b) {
    r = static_cast<float>((c >> 16) & 255) / 255.0f * bright[0];
    g = static_cast<float>((c >> 8) & 255) / 255.0f * bright[1];
    b = static_cast<float>(c & 255) / 255.0f * bright[2];
}
}  // namespace

void GlRenderer::FillRect(float x1, float y1, float x2, float y2, Colour colour) {
    const GlTexture* tex = ready_ ? textures_.Texture(white_) : nullptr;
    // The negated comparisons refuse NaN as well as empty or reversed rectangles.
    if (!tex || !(x2 > x1) || !(y2 > y1)) return;
    BeforeDraw();
    float r, g, b;
    ColourParts(colour, bright_, r, g, b);
    const Point quad[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    AddTextureQuad(*tex, 0, 0, 1, 1, quad, false, r, g, b);
}

void GlRenderer::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
    const GlTexture* tex = ready_ ? textures_.Texture(white_) : nullptr;
    if (!tex) return;
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0f)) return;  // also refuses NaN
    BeforeDraw();
    float r, g, b;
    ColourParts(colour, bright_, r, g, b);
    // A one pixel wide band through the pixel centres, from the first pixel up to (not into) the last.
    const float ux = dx / len * 0.5f, uy = dy / len * 0.5f;
    // The half-pixel offset moves the ends to pixel centres, and both are then drawn back by half
    // a pixel along the line. From (10, 20) to (14, 20) the band spans x 10 to 14 and y 20 to 21,
    // which covers pixels 10 to 13. Lines joined end to start therefore do not draw their shared
    // pixel twice.
    const float ax = x1 + 0.5f - ux, ay = y1 + 0.5f - uy;
    const float bx = x2 + 0.5f - ux, by = y2 + 0.5f - uy;
    const Point quad[4] = {{ax - uy, ay + ux}, {bx - uy, by + ux}, {bx + uy, by - ux}, {ax + uy, ay - ux}};
    AddTextureQuad(*tex, 0, 0, 1, 1, quad, false, r, g, b);
}

// Copies the screen into a new image that the caller has to delete. It reads the screen buffer
// even when an image is the current target.
int GlRenderer::CaptureScreen() {
    if (!ready_) return kInvalid;
    BeforeDraw();
    batch_.Flush();
    int image = MakeImage(kScreenWidth, kScreenHeight, false);
    const GlImage* img = textures_.Image(image);
    if (!img) return kInvalid;
    // The two bindings come after MakeImage, which binds framebuffers of its own.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, textures_.Texture(img->texture)->fbo);
    // The screen is bottom row first, images top row first: flip while copying.
    glBlitFramebuffer(0, 0, kScreenWidth, kScreenHeight, 0, kScreenHeight, kScreenWidth, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Rebind();
    return image;
}

// Saves the part of the screen between the two corners, with x2 and y2 left out, after cutting it
// to the screen. Returns 0 on success and -1 on failure or when nothing is left to save.
int GlRenderer::SaveScreenPng(const std::string& diskPath, int x1, int y1, int x2, int y2) {
    if (!ready_) return -1;
    x1 = std::clamp(x1, 0, kScreenWidth);
    x2 = std::clamp(x2, 0, kScreenWidth);
    y1 = std::clamp(y1, 0, kScreenHeight);
    y2 = std::clamp(y2, 0, kScreenHeight);
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return -1;
    BeforeDraw();
    batch_.Flush();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // By default GL pads each row to a multiple of 4 bytes. A row of 5 pixels would then take 16
    // bytes instead of 15, and the read would run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so the lowest row wanted is kScreenHeight - y2. On a screen
    // 480 rows high, y 10 to 30 would start at GL row 450.
    glReadPixels(x1, kScreenHeight - y2, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    Rebind();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) return -1;
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y) {  // GL rows come bottom first
        // Copied row by row, both to turn the picture over and because the surface's pitch may be
        // larger than the row.
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                    pixels.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
    }
    int rc = IMG_SavePNG(surface, diskPath.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        std::fprintf(stderr, "kit: cannot save %s: %s\n", diskPath.c_str(), IMG_GetError());
        return -1;
    }
    return 0;
}

}  // namespace kit
