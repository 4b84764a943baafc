// The kit: the only door from the game to the window, input, drawing, sound, sockets and the clock.
// Game code holds plain integer handles (-1 invalid); the kit owns what they name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/collision_types.h"
#include "kit/keys.h"
#include "kit/pad.h"
#include "kit/math3d.h"
#include "util/random.h"

namespace kit {

class Backend;
struct InputEvents;
class InputScript;
class Net;
class TextInputs;
class ModelTable;
class CollisionStore;
struct Scene3D;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kInvalid = -1;
// Draw target meaning "the screen" (the 800 x 600 back buffer that Flip shows).
constexpr int kScreen = -2;

// All texts handed to the kit are the game's CP932 bytes; all paths are game paths
// ("Media\Img\Menu\Bar.png"), resolved through util/path.
struct StartOptions {
    std::string caption;              // UTF-8: window titles are an edge, and the game's title needs it
    std::string windowClass = "Zelvane Kai";
    int iconResource = 723;
    int width = kScreenWidth, height = kScreenHeight, colourBits = 32, refreshRate = 60;
    bool windowed = true;
    float soundUnit = 30.0f;          // world units per metre for 3D sound
    bool compositionOff = true;       // no desktop-composition switch on this platform; kept for the record
};

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

using Colour = std::uint32_t;  // 0x00RRGGBB
constexpr Colour Rgb(int r, int g, int b) {
    return (Colour(r & 255) << 16) | (Colour(g & 255) << 8) | Colour(b & 255);
}
constexpr int kNoEdge = -1;

// What PlayMovie returns.
constexpr int kMovieEnded = 0;     // played to its last picture
constexpr int kMovieSkipped = 1;   // a click or key ended it
constexpr int kMovieClosed = 2;    // the window is closing (CloseRequested stays true)
constexpr int kMovieUnplayable = -1;  // missing, not a movie, or broken before its first picture

enum class Blend { None, Alpha, Add, Sub, Multiply };

enum class Play { Normal, Loop, Background };  // Background: returns at once, plays once

// What a model copy is to the scene, so that a renderer may draw it more cheaply.
enum class ModelRole : std::uint8_t {
    Object,    // anything
    Backdrop,  // the sky: behind everything else; a renderer may draw only where nothing stands
    Layers,    // the sea: its first frame a surface, later frames translucent layers lying on it; a
               // renderer may draw them as one surface
};

// Buttons of the native message box, shown before the window exists.
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class BoxIcon { Info, Warning, Error, Question };
enum class BoxAnswer { Ok, Yes, No, Cancel };

// Text-input field states.
constexpr int kTextTyping = 0;
constexpr int kTextDone = 1;      // Enter ended the input
constexpr int kTextCancelled = 2; // Escape, when cancelling is allowed

// Mouse button bits.
constexpr int kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;

enum class Backends { Sdl, Headless };

// How a card of a billboard batch turns towards the eye (from its own position).
enum class Facing : std::uint8_t {
    Upright,  // about the vertical axis only, standing (a water column)
    Flat,     // about the vertical axis only, lying level (a ring on the water); its top edge is the far one
    Full,     // wholly towards the eye, rolled by `roll`
};

// One card of DrawBillboardBatch. The card's rectangle is given in its own plane in world units:
// x to the right as seen, y up (Flat: y away from the eye); the image's top-left corner sits at
// (left, top). `roll` (Full only, radians) turns the card clockwise as seen about `position`.
struct BillboardItem {
    Vec3 position;
    float left = -0.5f, bottom = -0.5f, right = 0.5f, top = 0.5f;
    float roll = 0.0f;
    float opacity = 1.0f;  // 0..1, times the image's own alpha
    int image = kInvalid;
    Facing facing = Facing::Full;
    bool additive = false;  // adds its light (fire, flashes) instead of covering what lies behind
};

// One model copy handed to MergeModels: the copy as it stands (its scale, frames, animation pose,
// textures and outline) but placed at `position` and turned by `rotation` (about x, then y, then z) in
// the merged model's own space, filling grid cell `cell` (cells are `cellSize` wide, centred on `position`).
struct MergePiece {
    int model = kInvalid;
    Vec3 position;
    Vec3 rotation;
    int cell[3] = {};
    bool drawn = true;  // false: a neighbour that only hides the faces it shares with drawn pieces
};

// Reports whether the application is active (focused); set with SetActivationHandler.
using ActivationHandler = std::function<void(bool active)>;

class Kit {
public:
    explicit Kit(std::unique_ptr<Backend> backend);
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    bool Headless() const;
    // ZV_INPUT_SCRIPT: read the file before Init. Returns false (with a message on stderr) when unreadable.
    bool UseInputScript(const std::string& diskPath);
    bool Scripted() const;

    // ---- frame ----
    // A question before the window exists; the caption is UTF-8, the text the game's CP932.
    // Under an input script or headless it answers `fallback`.
    BoxAnswer NativeMessageBox(std::string_view caption, std::string_view text, BoxButtons buttons,
                               BoxIcon icon, BoxAnswer fallback);
    int Init(const StartOptions& options);  // < 0 failure
    void End();
    bool Initialised() const;
    void SetArchiveKey(std::string_view key);
    void SetActivationHandler(ActivationHandler handler);
    // Pumps window events and script events. Non-zero when the window is closing.
    int ProcessMessages();
    bool CloseRequested() const;
    void ClearCloseRequest();
    int NowMs() const;  // milliseconds since Init; frame-based (1000/60 a flip) when headless or scripted
    DateTime LocalTime() const;
    void SeedRandom(std::uint32_t seed);
    int Random(int maxInclusive);  // 0 .. maxInclusive
    void Wait(int ms);
    std::uint64_t FrameCount() const;  // flips (and skipped frames) so far

    // ---- input ----
    // 1 = down. A game pad's D-pad, A and B (and its left stick) hold the arrow keys, Enter and
    // Escape here as well (kit/pad.h), so menus read pads through the keys.
    void GetKeys(std::uint8_t out[key::kCount]) const;
    bool AnyPadButton() const;  // some pad holds a button (any button, mapped to a key or not)
    int PadsConnected() const;
    int MouseButtons() const;
    void GetMouse(int& x, int& y) const;
    void SetMouse(int x, int y);
    int TakeWheel();  // steps since the last call, positive away from the player
    void ShowCursor(bool shown);
    void ClearPendingInput();  // forget wheel steps and typed text not yet delivered; held keys stay held

    // Text-input fields: bytes are CP932; typed Japanese is converted.
    int MakeTextInput(int maxBytes, bool cancelAllowed, bool halfWidthOnly);
    void DeleteTextInput(int field);
    void ActivateTextInput(int field);  // kInvalid: no field active
    int TextInputState(int field) const;  // kTextTyping, kTextDone, kTextCancelled; -1 bad handle
    std::string TextInputValue(int field) const;
    void SetTextInputValue(int field, std::string_view text);
    void DrawTextInput(int field, int x, int y, int font, Colour colour, bool caret);

    // ---- 2D ----
    void Clear();
    void Flip();  // shows the screen, paces to 60 Hz when running in real time
    // A frame that is run but not shown (frame skipping): it counts like a flip for the frame count,
    // input scripts and the frame clock, but nothing is shown and nothing waits.
    void SkipFlip();
    void SetDrawTarget(int image);  // kScreen or an image made by MakeImage
    int MakeImage(int w, int h, bool alpha);  // an off-screen image that can be drawn into
    int LoadImage(std::string_view path);
    // Splits an image into `count` frames of w x h, row by row, `across` per row. Returns the handles
    // (kInvalid each when the file is missing or too small).
    std::vector<int> LoadImageFrames(std::string_view path, int count, int across, int w, int h);
    void DeleteImage(int image);
    bool ImageSize(int image, int& w, int& h) const;
    void DrawImage(int x, int y, int image, bool transparent);
    void DrawRotated(int cx, int cy, double scale, double angle, int image, bool transparent);
    void DrawStretched(int x1, int y1, int x2, int y2, int image, bool transparent);
    void DrawPart(int x, int y, int srcX, int srcY, int w, int h, int image, bool transparent);
    void SetBlend(Blend mode, int alpha);  // alpha 0..255
    void SetBright(int r, int g, int b);   // colour multiplier 0..255 of what is drawn next
    void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled);  // x2, y2 exclusive
    void DrawLine(int x1, int y1, int x2, int y2, Colour colour);
    int MakeFont(int size, int thickness);
    void DeleteFont(int font);
    void DrawString(int x, int y, std::string_view text, Colour colour, int font, int edge = kNoEdge);
    int StringWidth(std::string_view text, int font) const;
    int FontHeight(int font) const;
    int CaptureScreen();  // a new image holding the current screen (caller deletes)
    int SaveScreenPng(std::string_view path, int x1, int y1, int x2, int y2);  // 0 ok, -1 failure

    // ---- sound ----
    int LoadSound(std::string_view path, bool positional, bool streamed = false);
    int DuplicateSound(int sound);
    void DeleteSound(int sound);
    void PlaySound(int sound, Play mode, bool fromStart = true);
    void StopSound(int sound);
    bool SoundPlaying(int sound) const;
    void SetSoundVolume(int sound, int volume);  // 0..255
    void SetSoundPosition(int sound, float x, float y, float z);
    void SetSoundRadius(int sound, float radius);
    void SetListener(float x, float y, float z, float frontX, float frontY, float frontZ);
    void SetListenerVelocity(float x, float y, float z);

    // ---- movies ----
    // Plays an Ogg Theora movie (with its Vorbis sound, if any) on the screen, fitted to 800 x 600
    // with its proportions kept, at the movie's own frame rate. A click, Escape or Enter skips it;
    // a close request of the window ends it and stays set for the caller. A missing or unreadable
    // file plays nothing and says nothing.
    int PlayMovie(std::string_view path);

    // ---- 3D ----
    // The camera looks from `eye` at `target` with y up; the field of view is 60 degrees.
    void SetCamera(Vec3 eye, Vec3 target);
    void SetCameraNearFar(float nearPlane, float farPlane);
    Vec3 CameraEye() const;
    Vec3 CameraTarget() const;
    void SetFog(bool on);
    void SetFogRange(float start, float end);
    void SetFogColour(int r, int g, int b);
    void SetLighting(bool on);      // off: models show their material colours unlit
    void SetDefaultLight(bool on);  // the sun-like light from above and behind the camera
    void SetDepthTest(bool on);
    void SetDepthWrite(bool on);
    void SetBackCulling(bool on);
    // Screen x, y in pixels and depth z in 0..1 for a point in view; z outside 0..1 otherwise.
    Vec3 WorldToScreen(Vec3 world) const;
    // The world point at screen x, y and depth z (0 near plane, 1 far plane).
    Vec3 ScreenToWorld(Vec3 screen) const;
    // True when the box (world corners) lies wholly outside the view.
    bool BoxOutsideView(Vec3 min, Vec3 max) const;
    // An image facing the camera at `position`: `size` world units wide (height by the image's
    // proportions), (cx, cy) the image's anchor as fractions (0.5, 0.5 the centre), turned by `angle`.
    void DrawBillboard(Vec3 position, float cx, float cy, float size, float angle, int image, bool transparent);
    // Many alpha-blended, fogged cards at once, drawn in the given order (hand them farthest first)
    // after everything queued before; depth-tested, not written. Cards with a bad image, numbers that
    // are not finite, no area or no opacity are left out. Returns the number of cards drawn.
    int DrawBillboardBatch(const BillboardItem* items, int count);

    // ---- models ----
    int LoadModel(std::string_view path);   // a ".mqo" game path; kInvalid when missing or malformed
    int DuplicateModel(int model);          // shares the mesh and the textures
    void DeleteModel(int model);
    void DrawModel(int model);
    void SetModelPosition(int model, Vec3 position);
    Vec3 ModelPosition(int model) const;
    void SetModelRotation(int model, Vec3 radians);  // about x, then y, then z
    void SetModelScale(int model, Vec3 scale);
    void SetModelOpacity(int model, float opacity);  // 0..1
    void SetModelOutline(int model, float width, float dotWidth);  // every material
    void SetModelTexture(int model, int image);   // replaces the first texture; kInvalid restores it
    void SetModelDrawMode(int model, int mode);   // every material: 0 normal, 2 additive
    int ModelDrawMode(int model) const;           // 0 or 2; -1 for a bad handle
    void SetModelRole(int model, ModelRole role);
    // Shifts the texture coordinates of one material (0..3) by (u, v): scrolling water and the like.
    void SetModelTextureScroll(int model, int material, float u, float v);
    bool ModelBounds(int model, Vec3& min, Vec3& max) const;  // model space, rest pose
    int FrameCount(int model) const;
    int FindFrame(int model, std::string_view name) const;    // CP932 name; -1 when none
    std::string FrameName(int model, int frame) const;
    Vec3 FramePosition(int model, int frame) const;           // world position of the frame's pivot
    bool FrameVisible(int model, int frame) const;
    void SetFrameVisible(int model, int frame, bool visible);
    void SetFrameMatrix(int model, int frame, const Mat4& local);  // extra turn or move about the pivot
    int AnimationCount(int model) const;
    std::string AnimationName(int model, int index) const;
    int AttachAnimation(int model, int index);    // the index, or -1 when the model has no such animation
    void DetachAnimation(int model);
    void SetAnimationTime(int model, float time);
    float AnimationTotalTime(int model, int index) const;  // 0 when the model has no such animation

    // ---- merged models ----
    // One model holding the triangles of every drawn piece in one frame, a run per material and
    // picture, without the triangles lying on a face two neighbouring cells share when the neighbour
    // (drawn or not) is a piece whose own triangles cover that whole face. `coarse`: each drawn piece
    // stands as a plain box filling its cell in its most used material. `into` names a merged model to
    // remake in place (the handle is kept); otherwise a new model is made. Pieces with a bad handle,
    // translucent or additive copies and numbers that are not finite are left out. Returns the handle,
    // or kInvalid when `into` is not a merged model. `lean` (the default): coarse boxes' plain faces
    // lying side by side in one plane and paint become one quad each, and the outline hull leaves out
    // the faces that can never show (see kit::MergeSources); off: as merged before (benchmarks compare).
    int MergeModels(const MergePiece* pieces, int count, float cellSize, bool coarse, int into = kInvalid,
                    bool lean = true);
    int ModelTriangleCount(int model) const;  // over all frames; 0 for a bad handle

    // ---- collision (with the model as it stood at its last setup or refresh) ----
    int SetupCollision(int model, int divX, int divY, int divZ);  // 0 ok, -1 bad handle
    void RefreshCollision(int model);
    // Copies set up standing alike share one grid (the default); off, each builds its own. The same
    // answers either way; the benchmarks compare the two. GridsBuilt counts the grids built so far.
    void ShareCollisionGrids(bool share);
    long long CollisionGridsBuilt() const;
    SegmentHit CollideSegment(int model, Vec3 from, Vec3 to) const;
    // The polygons within `radius` of the centre (or of the capsule's axis), at most `cap` of them.
    int CollideSphere(int model, Vec3 centre, float radius, std::vector<HitPolygon>& out, int cap) const;
    int CollideCapsule(int model, Vec3 a, Vec3 b, float radius, std::vector<HitPolygon>& out, int cap) const;

    // ---- network ----
    Net& Network();

    // The backend itself, for tests that look into the headless one.
    Backend& GetBackend() { return *backend_; }

private:
    void ApplyScriptEvents();
    void ApplyRealInput(const InputEvents& events);
    void RunDueShots();
    bool VirtualTime() const;
    void PressKey(int code, bool down);
    void ApplyPadEvent(const PadEvent& e);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<InputScript> script_;
    std::unique_ptr<TextInputs> textInputs_;
    std::unique_ptr<Net> net_;
    std::unique_ptr<ModelTable> models_;
    std::unique_ptr<CollisionStore> collision_;
    std::unique_ptr<Scene3D> scene_;
    util::Rng rng_;
    ActivationHandler activation_;
    bool initialised_ = false;
    bool closeRequested_ = false;
    std::uint64_t frames_ = 0;
    double virtualMs_ = 0.0;             // waited on the virtual clock
    std::uint64_t virtualFrames_ = 0;    // flips on the virtual clock since Init
    std::int64_t startNs_ = 0;
    std::int64_t nextFlipNs_ = 0;
    int drawTarget_ = kScreen;
    std::array<std::uint8_t, key::kCount> keys_{};  // the keyboard's keys; pads are kept apart
    PadInput pads_;
    // Presses counted as they come, so that a press and release between two pumps is not lost.
    std::array<std::uint32_t, key::kCount> keyPresses_{};
    std::uint32_t buttonPresses_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
    int buttons_ = 0;
    int wheel_ = 0;
    std::string archiveKey_;
    std::vector<BillboardItem> billboards_;  // the cards of the last batch that passed the checks
};

// The backend named by ZV_KIT ("headless"), else the SDL one when it was linked in.
// The program registers the SDL factory; tests use the headless one.
using BackendFactory = std::unique_ptr<Backend> (*)();
void RegisterSdlBackend(BackendFactory factory);
std::unique_ptr<Kit> MakeKit(Backends which);
std::unique_ptr<Kit> MakeKitFromEnvironment();

}  // namespace kit
