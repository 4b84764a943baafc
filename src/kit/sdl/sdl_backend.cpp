// The SDL kit backend: window, GL context, events, message boxes and the wiring of the renderer,
// fonts and sound behind the kit's Backend interface.
#include "kit/sdl/sdl_backend.h"

#include <malloc.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/sdl/audio.h"
#include "kit/sdl/fonts.h"
#include "kit/sdl/gl_renderer.h"
#include "kit/sdl/gl_renderer3d.h"
#include "kit/sdl/sdl_input.h"

namespace kit {

namespace {

// Implements the kit's backend on SDL2 and OpenGL, largely by passing calls on to a 2D renderer, a
// 3D renderer, a font system and an audio system held as members. Init brings up SDL, the window,
// the GL context and then those parts; Shutdown takes them down, also after a start that failed
// halfway. In between, PumpEvents turns SDL events into an InputEvents record, and Present shows
// the frame and times the first swaps to learn whether vsync really holds the loop back. A
// process-wide malloc setting is applied on the first Init.
constexpr int kPaceSamples = 30;
// The shortest median frame, in milliseconds, that counts as paced by vsync. A 60 Hz display gives
// about 16.7 and passes; a 144 Hz display gives about 6.9 and does not, even with vsync working.
constexpr double kVsyncMinMs = 12.0;

// In C++20 u8 literals have their own character type, which SDL's char interface does not accept
// without this cast.
const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class SdlBackend final : public Backend {
public:
    // The renderer is handed to the fonts and the 3D renderer, so its member must stay declared
    // before theirs: members are constructed in the order of declaration.
    SdlBackend() : fonts_(renderer_), renderer3d_(renderer_) {}
    ~SdlBackend() override { Shutdown(); }

    bool Headless() const override { return false; }
    BoxAnswer NativeMessageBox(std::string_view captionUtf8, std::string_view textUtf8, BoxButtons buttons,
                               BoxIcon icon, BoxAnswer fallback) override;
    int Init(const StartOptions& options, std::string_view captionUtf8) override;
    void Shutdown() override;
    void PumpEvents(InputEvents& out) override;
    void WarpMouse(int x, int y) override;
    void ShowCursor(bool shown) override {
        if (window_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
    void SetTextInputActive(bool active) override {
        if (!window_) return;
        if (active) SDL_StartTextInput();
        else SDL_StopTextInput();
    }

    void Clear() override { renderer_.Clear(); }
    void Present() override;
    bool PacesItself() const override { return paces_; }
    void SetDrawTarget(int image) override { renderer_.SetDrawTarget(image); }
    int MakeImage(int w, int h, bool alpha) override { return renderer_.MakeImage(w, h, alpha); }
    int LoadImage(const std::string& diskPath) override { return renderer_.LoadImage(diskPath); }
    int SubImage(int image, int x, int y, int w, int h) override { return renderer_.SubImage(image, x, y, w, h); }
    void DeleteImage(int image) override { renderer_.DeleteImage(image); }
    bool ImageSize(int image, int& w, int& h) const override { return renderer_.ImageSize(image, w, h); }
    void DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Point quad[4], bool transparent) override {
        renderer_.DrawQuad(image, srcX, srcY, srcW, srcH, quad, transparent);
    }
    void SetBlend(Blend mode, int alpha) override { renderer_.SetBlend(mode, alpha); }
    void SetBright(int r, int g, int b) override { renderer_.SetBright(r, g, b); }
    void FillRect(float x1, float y1, float x2, float y2, Colour colour) override {
        renderer_.FillRect(x1, y1, x2, y2, colour);
    }
    void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
        renderer_.DrawLine(x1, y1, x2, y2, colour);
    }
    int MakeFont(int size, int thickness) override { return fonts_.MakeFont(size, thickness); }
    void DeleteFont(int font) override { fonts_.DeleteFont(font); }
    void DrawString(int x, int y, std::string_view utf8, Colour colour, int font, int edge) override {
        fonts_.DrawString(x, y, utf8, colour, font, edge);
    }
    int StringWidth(std::string_view utf8, int font) override { return fonts_.StringWidth(utf8, font); }
    int FontHeight(int font) override { return fonts_.FontHeight(font); }
    int CaptureScreen() override { return renderer_.CaptureScreen(); }
    int SaveScreenPng(const std::string& diskPath, int x1, int y1, int x2, int y2) override {
        return renderer_.SaveScreenPng(diskPath, x1, y1, x2, y2);
    }

    int LoadSound(const std::string& diskPath, bool positional, bool streamed) override {
        return audio_.Load(diskPath, positional, streamed);
    }
    int DuplicateSound(int sound) override { return audio_.Duplicate(sound); }
    void DeleteSound(int sound) override { audio_.Delete(sound); }
    void PlaySound(int sound, bool loop, bool fromStart) override { audio_.Play(sound, loop, fromStart); }
    void StopSound(int sound) override { audio_.Stop(sound); }
    bool SoundPlaying(int sound) override { return audio_.Playing(sound); }
    void SetSoundVolume(int sound, int volume) override { audio_.SetVolume(sound, volume); }
    void SetSoundPosition(int sound, float x, float y, float z) override { audio_.SetPosition(sound, x, y, z); }
    void SetSoundRadius(int sound, float radius) override { audio_.SetRadius(sound, radius); }
    void SetListener(float x, float y, float z, float fx, float fy, float fz) override {
        audio_.SetListener(x, y, z, fx, fy, fz);
    }
    void SetListenerVelocity(float x, float y, float z) override { audio_.SetListenerVelocity(x, y, z); }
    // The time passed in is not used.
    void UpdateAudio(int nowMs) override { audio_.Update(); }
    bool WriteImagePixels(int image, const std::uint32_t* rgb, int w, int h) override {
        return renderer_.WriteImagePixels(image, rgb, w, h);
    }
    int OpenSoundQueue(int rate) override { return audio_.OpenQueue(rate); }
    void QueueSound(int queue, const std::int16_t* stereo, int frames) override { audio_.Queue(queue, stereo, frames); }
    long long SoundQueuePlayed(int queue) override { return audio_.QueuePlayed(queue); }
    void CloseSoundQueue(int queue) override { audio_.CloseQueue(queue); }

    void SetView3D(const View3D& view) override { renderer3d_.SetView(view); }
    void SetRenderState3D(const RenderState3D& state) override { renderer3d_.SetState(state); }
    void DrawModel(const ModelDrawItem& item) override { renderer3d_.DrawModel(item); }
    void DrawQuad3D(int image, int srcX, int srcY, int srcW, int srcH, const Vec3 corners[4],
                    bool transparent) override {
        renderer3d_.DrawQuad(image, srcX, srcY, srcW, srcH, corners, transparent);
    }
    void DrawBillboards(const BillboardItem* items, int count) override { renderer3d_.DrawBillboards(items, count); }
    GlRenderer3D& Renderer3D() { return renderer3d_; }

private:
    void MeasurePacing();
    void AddMouse(InputEvents& out, int wx, int wy);

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool sdlStarted_ = false;
    // Set when the controller subsystem started; OpenPad ignores device events without it.
    bool padsStarted_ = false;
    // Open game controllers by their instance id; SDL announces each (also those plugged in before
    // the start) with a device-added event.
    std::vector<std::pair<int, SDL_GameController*>> pads_;
    void OpenPad(int deviceIndex, InputEvents& out);
    void ClosePad(int instanceId, InputEvents& out);
    bool imageStarted_ = false;
    // Destroyed in reverse order, so the renderer outlives the fonts and the 3D renderer built on
    // it.
    GlRenderer renderer_;
    FontSystem fonts_;
    GlRenderer3D renderer3d_;
    AudioSystem audio_;
    // The window focus as last reported by SDL; kept between pumps so that each one can report it
    // and notice a change.
    bool active_ = true;
    // Whether SDL accepted the swap interval, which does not prove that swaps wait; the measured
    // verdict is paces_.
    bool vsync_ = false;
    bool paces_ = false;
    // Counter readings taken just after each swap, up to kPaceSamples + 1 of them, since 30
    // intervals need 31 times.
    std::vector<Uint64> presentTimes_;
};

// Each button's id is the numeric value of its BoxAnswer, so the id SDL returns is cast straight
// back at the end. The answers have to stay non-negative, because a negative id is read as a box
// closed without a choice. The fallback is returned when SDL cannot show the box at all.
BoxAnswer SdlBackend::NativeMessageBox(std::string_view captionUtf8, std::string_view textUtf8,
                                       BoxButtons buttons, BoxIcon icon, BoxAnswer fallback) {
    const char* yes = Utf8(u8"はい");
    const char* no = Utf8(u8"いいえ");
    const char* cancel = Utf8(u8"キャンセル");
    constexpr Uint32 kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    constexpr Uint32 kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    std::vector<SDL_MessageBoxButtonData> list;
    switch (buttons) {
        case BoxButtons::Ok:
            // The single button takes both Return and Escape, so either key closes the box with
            // Ok.
            list.push_back({kReturn | kEscape, static_cast<int>(BoxAnswer::Ok), "OK"});
            break;
        case BoxButtons::YesNo:
            list.push_back({kReturn, static_cast<int>(BoxAnswer::Yes), yes});
            list.push_back({kEscape, static_cast<int>(BoxAnswer::No), no});
            break;
        case BoxButtons::YesNoCancel:
            list.push_back({kReturn, static_cast<int>(BoxAnswer::Yes), yes});
            list.push_back({0, static_cast<int>(BoxAnswer::No), no});
            list.push_back({kEscape, static_cast<int>(BoxAnswer::Cancel), cancel});
            break;
    }
    // Keeps the buttons in the order they were pushed, Yes before No before Cancel.
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (icon) {
        case BoxIcon::Info:
        case BoxIcon::Question: flags |= SDL_MESSAGEBOX_INFORMATION; break;
        case BoxIcon::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
        case BoxIcon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
    }
    // A string_view need not end in a zero byte, but SDL expects C strings; these copies must live
    // until the box has closed.
    std::string caption(captionUtf8), text(textUtf8);
    SDL_MessageBoxData data{};
    data.flags = flags;
    // Null before Init, in which case the box simply has no parent window.
    data.window = window_;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(list.size());
    data.buttons = list.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "kit: no message box (%s): \"%s\"\n", SDL_GetError(), text.c_str());
        return fallback;
    }
    if (pressed < 0) {  // closed by the window manager: the same as Escape
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok
               : buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Cancel;
    }
    return static_cast<BoxAnswer>(pressed);
}

// Returns 0 on success, and also when a window already exists; -1 on failure. Only SDL's video
// part, the window, the context and the 2D renderer are required: missing controller support or 3D
// drawing is reported and the start goes on. From the window onwards a failure calls Shutdown, so
// a later Init starts afresh.
int SdlBackend::Init(const StartOptions& options, std::string_view captionUtf8) {
    KeepFreedMemory();
    if (window_) return 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kit: SDL does not start: %s\n", SDL_GetError());
        return -1;
    }
    sdlStarted_ = true;
    // Pads are welcome but not needed: without the subsystem the game plays on keyboard and mouse.
    padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!padsStarted_) std::fprintf(stderr, "kit: no game controller support: %s\n", SDL_GetError());
    // The GL attributes must be set before the window is created, because SDL chooses the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Asks for no depth buffer on the window itself.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    // Desktop fullscreen keeps the display's current mode instead of switching it to the kit's
    // screen size.
    if (!options.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string caption(captionUtf8);
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, flags);
    if (!window_) {
        std::fprintf(stderr, "kit: no window: %s\n", SDL_GetError());
        Shutdown();
        return -1;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        std::fprintf(stderr, "kit: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        Shutdown();
        return -1;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    if (!renderer_.Init()) {
        Shutdown();
        return -1;
    }
    // The callback lets the 2D renderer flush 3D work that is still queued. It captures this
    // object and is set only when the 3D renderer started, so Flush is not reached through it
    // otherwise.
    if (renderer3d_.Init()) renderer_.SetBeforeDraw([this] { renderer3d_.Flush(); });
    else std::fprintf(stderr, "kit: no 3D drawing on this machine\n");
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    paces_ = vsync_;  // trusted until the first presents are measured
    // An earlier run's times are dropped, so that pacing is measured again for the new window.
    presentTimes_.clear();
    // IMG_Init returns the formats that are ready; PNG decides here, so a missing JPG loader does
    // not clear the flag.
    imageStarted_ = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
    fonts_.Init();
    audio_.Init(options.soundUnit);
    SDL_StopTextInput();  // SDL starts with text input on; the kit turns it on for text fields
    active_ = true;
    return 0;
}

// Runs from the destructor, from failed starts and on request, so the context, window and SDL
// flags are tested before use and reset afterwards. The order matters: GL resources go while the
// context is current, then the context, then the window, and SDL itself last.
void SdlBackend::Shutdown() {
    audio_.Shutdown();
    if (gl_) {
        // The parts below delete GL objects, which acts on whichever context is current.
        SDL_GL_MakeCurrent(window_, gl_);
        fonts_.Shutdown();
        // Taken out first, so that no 2D draw during the teardown can call into a 3D renderer that
        // is already shut down.
        renderer_.SetBeforeDraw(nullptr);
        renderer3d_.Shutdown();
        renderer_.Shutdown();
        SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
    } else {
        fonts_.Shutdown();
    }
    // Controllers have to be closed before SDL_Quit ends the subsystem they belong to.
    for (auto& pad : pads_) SDL_GameControllerClose(pad.second);
    pads_.clear();
    padsStarted_ = false;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (imageStarted_) IMG_Quit();
    imageStarted_ = false;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
    paces_ = vsync_ = false;
}

void SdlBackend::Present() {
    if (!window_ || !renderer_.Ready()) return;
    int dw = 0, dh = 0;
    // The drawable size is in pixels and can exceed the window size on high-density displays, so
    // the picture is fitted to this one, while mouse positions are converted with the window size.
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    renderer_.PresentTo(dw, dh);
    SDL_GL_SwapWindow(window_);
    renderer3d_.EndFrame();
    // Timed right after the swap, because that is where a working vsync makes the thread wait.
    MeasurePacing();
}

// Decides once per Init whether the swaps themselves pace the loop. The first 30 presents just
// record a time; the 31st completes 30 intervals and settles paces_, and later calls return at
// once. Without vsync nothing is measured and paces_ stays false.
void SdlBackend::MeasurePacing() {
    if (!vsync_ || presentTimes_.size() > kPaceSamples) return;
    presentTimes_.push_back(SDL_GetPerformanceCounter());
    if (presentTimes_.size() <= kPaceSamples) return;
    // The median interval: a slow frame or two while loading must not pass for vsync.
    std::vector<double> intervals;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Counter ticks become milliseconds: 16,667 ticks at a frequency of 1,000,000 per second are
    // 16.667 ms.
    for (std::size_t i = 1; i < presentTimes_.size(); ++i)
        intervals.push_back(static_cast<double>(presentTimes_[i] - presentTimes_[i - 1]) * 1000.0 / freq);
    // A full sort is not needed: nth_element puts the right value at index 15 of the 30, and that
    // is the one compared. Three loading frames of 200 ms among 27 of 2 ms still give 2, so paces_
    // becomes false.
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    paces_ = intervals[intervals.size() / 2] >= kVsyncMinMs;
}

// Mouse events come in window coordinates; the same FitScreen mapping that WarpMouse uses in
// reverse turns them into kit screen coordinates.
void SdlBackend::AddMouse(InputEvents& out, int wx, int wy) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    WindowToScreen(FitScreen(ww, wh), wx, wy, out.mouseX, out.mouseY);
    out.mouseMoved = true;
}

// Empties SDL's queue into the record. Key, button, text and pad entries are appended and wheel
// steps summed, and nothing is cleared here, so whatever the caller left in the record stays.
void SdlBackend::PumpEvents(InputEvents& out) {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: out.closeRequested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.closeRequested = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    bool now = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    // Marks a change even if it is undone within the same pump: focus lost and
                    // regained leaves active true with activityChanged set.
                    if (now != active_) out.activityChanged = true;
                    active_ = now;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // The system's auto-repeat is dropped, so a held key gives one down and one up.
                if (e.key.repeat) break;
                // Scancodes name the physical key, so the result does not depend on the keyboard
                // layout; a negative code means the kit has no such key.
                int code = KitKeyFromScancode(e.key.keysym.scancode);
                if (code < 0) break;
                (e.type == SDL_KEYDOWN ? out.keysDown : out.keysUp).push_back(code);
                break;
            }
            case SDL_MOUSEMOTION: AddMouse(out, e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int bit = e.button.button == SDL_BUTTON_LEFT     ? kMouseLeft
                          : e.button.button == SDL_BUTTON_RIGHT  ? kMouseRight
                          : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle : 0;
                // The position is updated with the click, so it belongs to where the button
                // changed; a button the kit does not know still moves the mouse but adds no button
                // entry.
                AddMouse(out, e.button.x, e.button.y);
                if (bit) (e.type == SDL_MOUSEBUTTONDOWN ? out.buttonsDown : out.buttonsUp).push_back(bit);
                break;
            }
            case SDL_MOUSEWHEEL:
                // With flipped ("natural") scrolling SDL reports the opposite sign; negating it
                // gives the usual direction, so -1 counts as +1.
                out.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                break;
            case SDL_TEXTINPUT: out.typedUtf8 += e.text.text; break;
            // For an added device this number is a device index, while for a removed one, and in
            // button and axis events, it is the instance id. OpenPad therefore looks the id up
            // itself.
            case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which, out); break;
            case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which, out); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const int button = KitPadButtonFromSdl(e.cbutton.button);
                // Controls without a kit equivalent are dropped before an event is made.
                if (button < 0) break;
                PadEvent pad;
                pad.kind = PadEvent::Kind::Button;
                pad.pad = e.cbutton.which;
                pad.control = button;
                pad.down = e.type == SDL_CONTROLLERBUTTONDOWN;
                out.pads.push_back(pad);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                const int axis = KitPadAxisFromSdl(e.caxis.axis);
                if (axis < 0) break;
                PadEvent pad;
                pad.kind = PadEvent::Kind::Axis;
                pad.pad = e.caxis.which;
                pad.control = axis;
                pad.value = e.caxis.value;
                out.pads.push_back(pad);
                break;
            }
            default: break;
        }
    }
    // Set on each pump, even when no event arrived.
    out.active = active_;
}

// Reports the pad under its instance id, which stays the same while it is connected; device
// indexes can shift as others come and go.
void SdlBackend::OpenPad(int deviceIndex, InputEvents& out) {
    if (!padsStarted_) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "kit: a game controller cannot be opened: %s\n", SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (const auto& pad : pads_) {
        if (pad.first == id) {  // announced twice (at start and as plugged in): keep the first
            // SDL counts the opens of one device, so this close undoes the second open and the
            // controller kept in the list stays open.
            SDL_GameControllerClose(controller);
            return;
        }
    }
    pads_.emplace_back(id, controller);
    PadEvent added;
    added.kind = PadEvent::Kind::Added;
    added.pad = id;
    out.pads.push_back(added);
}

// Removal is reported even when the id is not in the list, as for a pad that could not be opened,
// so the receiver must accept an unknown id.
void SdlBackend::ClosePad(int instanceId, InputEvents& out) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (it->first != instanceId) continue;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // Erasing invalidates the iterator, so the loop must stop here; OpenPad keeps the ids
        // unique, so there is no second match.
        break;
    }
    PadEvent removed;
    removed.kind = PadEvent::Kind::Removed;
    removed.pad = instanceId;
    out.pads.push_back(removed);
}

void SdlBackend::WarpMouse(int x, int y) {
    if (!window_) return;
    int ww = 0, wh = 0, wx = 0, wy = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    ScreenToWindow(FitScreen(ww, wh), x, y, wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

}  // namespace

// The backend comes back without a window; Init has to succeed before it can draw or deliver
// events.
std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

// Null for a backend of another kind. The renderer is a member of the backend, so the pointer must
// not outlive it.
GlRenderer3D* SdlRenderer3D(Backend& backend) {
    auto* sdl = dynamic_cast<SdlBackend*>(&backend);
    return sdl ? &sdl->Renderer3D() : nullptr;
}

namespace {
bool keepFreedMemory = true;
}  // namespace

// Takes effect only before the first KeepFreedMemory call, and so before the first Init; later
// changes are stored but not read.
void SetKeepFreedMemory(bool keep) { keepFreedMemory = keep; }

bool KeepFreedMemory() {
    // A static initialiser runs once per process, so later calls return the first outcome without
    // touching malloc again.
    static const bool applied = [] {
        if (!keepFreedMemory) return false;
        // Blocks up to 32 MB come from the heap, and up to 256 MB of free heap top stays mapped:
        // memory the driver gives back is taken again by the next draw without a system call.
        constexpr int kMb = 1024 * 1024;
        // mallopt returns 1 on success; if the first setting is refused, the second is not tried
        // and the result is false.
        return mallopt(M_MMAP_THRESHOLD, 32 * kMb) == 1 && mallopt(M_TRIM_THRESHOLD, 256 * kMb) == 1;
    }();
    return applied;
}

}  // namespace kit
