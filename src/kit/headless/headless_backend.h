// The headless backend: no window, no sound card. It keeps the same books as the real backend (images
// and their sizes, fonts, sounds and their playing time) so that tests and unattended runs behave alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend.h"

namespace kit {

class HeadlessBackend : public Backend {
public:
    // What tests can read back.
    struct DrawOp {
        enum class Kind { Quad, Rect, Line, String } kind = Kind::Quad;
        int image = kInvalid;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        Point quad[4];              // Quad; Rect and Line use quad[0] and quad[1]
        Colour colour = 0;
        bool transparent = false;
        std::string text;           // String, UTF-8
        int font = kInvalid;
    };
    struct Sound {
        bool used = false;
        int lengthMs = 0;
        bool positional = false, streamed = false;
        bool playing = false, loop = false;
        int startMs = 0;   // kit time the sound would have started from its beginning
        int offsetMs = 0;  // where a stopped sound resumes
        int volume = 255;
        float x = 0, y = 0, z = 0, radius = 0;
    };
    struct Listener {
        float x = 0, y = 0, z = 0, frontX = 0, frontY = 0, frontZ = 1;
        float velX = 0, velY = 0, velZ = 0;
    };

    int drawCalls = 0;
    int presents = 0;
    int clears = 0;
    bool recordDraws = false;  // keep every draw in drawLog (tests only: it grows without end)
    std::vector<DrawOp> drawLog;
    int drawTarget = kScreen;
    Blend blend = Blend::None;
    int blendAlpha = 255;
    int brightR = 255, brightG = 255, brightB = 255;
    int warpX = -1, warpY = -1;
    bool cursorShown = true;
    bool textInputActive = false;
    bool initialised = false;
    std::string caption;          // UTF-8, as Init got it
    InputEvents queued;           // handed out (then emptied) by the next PumpEvents
    Listener listener;

    // A raw sound queue (movie sound): what was put in, and when it was opened.
    struct SoundQueue {
        bool used = false;
        int rate = 0;
        long long queued = 0;  // sample frames
        int openedMs = 0;
        bool closed = false;
    };
    // Pictures written into images: how many, and (with recordDraws) the centre pixel of each.
    int pixelWrites = 0;
    std::vector<std::uint32_t> pixelWriteCentres;

    const Sound* SoundInfo(int sound) const;
    const SoundQueue* SoundQueueInfo(int queue) const;
    int LiveImages() const;
    // Where a part made by SubImage sits in the image it was first cut from (0, 0 for whole images).
    bool ImageOrigin(int image, int& x, int& y) const;

    bool Headless() const override { return true; }
    BoxAnswer NativeMessageBox(std::string_view, std::string_view, BoxButtons, BoxIcon,
                               BoxAnswer fallback) override {
        return fallback;
    }
    int Init(const StartOptions& options, std::string_view captionUtf8) override;
    void Shutdown() override { initialised = false; }
    void PumpEvents(InputEvents& out) override;
    void WarpMouse(int x, int y) override;
    void ShowCursor(bool shown) override { cursorShown = shown; }
    void SetTextInputActive(bool active) override { textInputActive = active; }

    void Clear() override { ++clears; }
    void Present() override { ++presents; }
    bool PacesItself() const override { return false; }
    void SetDrawTarget(int image) override { drawTarget = image; }
    int MakeImage(int w, int h, bool alpha) override;
    int LoadImage(const std::string& diskPath) override;
    int SubImage(int image, int x, int y, int w, int h) override;
    void DeleteImage(int image) override;
    bool ImageSize(int image, int& w, int& h) const override;
    void DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Point quad[4],
                  bool transparent) override;
    void SetBlend(Blend mode, int alpha) override;
    void SetBright(int r, int g, int b) override;
    void FillRect(float x1, float y1, float x2, float y2, Colour colour) override;
    void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
    int MakeFont(int size, int thickness) override;
    void DeleteFont(int font) override;
    void DrawString(int x, int y, std::string_view utf8, Colour colour, int font, int edge) override;
    int StringWidth(std::string_view utf8, int font) override;
    int FontHeight(int font) override;
    int CaptureScreen() override { return MakeImage(kScreenWidth, kScreenHeight, false); }
    int SaveScreenPng(const std::string& diskPath, int x1, int y1, int x2, int y2) override;

    int LoadSound(const std::string& diskPath, bool positional, bool streamed) override;
    int DuplicateSound(int sound) override;
    void DeleteSound(int sound) override;
    void PlaySound(int sound, bool loop, bool fromStart) override;
    void StopSound(int sound) override;
    bool SoundPlaying(int sound) override;
    void SetSoundVolume(int sound, int volume) override;
    void SetSoundPosition(int sound, float x, float y, float z) override;
    void SetSoundRadius(int sound, float radius) override;
    void SetListener(float x, float y, float z, float fx, float fy, float fz) override;
    void SetListenerVelocity(float x, float y, float z) override;
    void UpdateAudio(int nowMs) override;

    bool WriteImagePixels(int image, const std::uint32_t* rgb, int w, int h) override;
    int OpenSoundQueue(int rate) override;
    void QueueSound(int queue, const std::int16_t* stereo, int frames) override;
    long long SoundQueuePlayed(int queue) override;
    void CloseSoundQueue(int queue) override;

    void SetView3D(const View3D& view) override { lastView = view; }
    void SetRenderState3D(const RenderState3D& state) override { lastState3D = state; }
    void DrawModel(const ModelDrawItem& item) override;
    void DrawQuad3D(int image, int srcX, int srcY, int srcW, int srcH, const Vec3 corners[4],
                    bool transparent) override;
    void DrawBillboards(const BillboardItem* items, int count) override;

    // 3D as the renderer would have received it.
    View3D lastView;
    RenderState3D lastState3D;
    int modelDraws = 0;
    int quads3D = 0;
    struct Quad3DOp {
        int image = kInvalid;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        Vec3 corners[4];
        bool transparent = false;
    };
    std::vector<Quad3DOp> quad3DLog;  // kept when recordDraws is on
    // Billboard batches: how many, their cards, and the runs of cards with the same image and blend
    // (what the SDL backend draws with one call each when the images have their own textures).
    int billboardBatches = 0;
    int billboardCards = 0;
    int billboardRuns = 0;
    std::vector<BillboardItem> lastBatch;  // the cards of the last batch, in drawing order
    int lastBatchBright[3] = {255, 255, 255};

private:
    struct Pixels {};  // stands for the pixel store that parts of one image share
    struct Image {
        bool used = false;
        int w = 0, h = 0;
        int x = 0, y = 0;
        std::shared_ptr<Pixels> share;
    };
    struct Font {
        bool used = false;
        int size = 0, thickness = 0;
    };

    int AddImage(int w, int h, std::shared_ptr<Pixels> share);
    const Image* FindImage(int image) const;
    const Font* FindFont(int font) const;
    Sound* FindSound(int sound);
    void Record(DrawOp op);
    void RecordSegment(DrawOp::Kind kind, float x1, float y1, float x2, float y2, Colour colour);

    std::vector<Image> images_;
    std::vector<Font> fonts_;
    std::vector<Sound> sounds_;
    std::vector<SoundQueue> queues_;
    int nowMs_ = 0;
};

}  // namespace kit
