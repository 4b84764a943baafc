// The kit's shared half: clock, input state, input scripts, text fields, handle checks and path and
// text conversion in front of whichever backend draws and plays.
#include "kit/kit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kit/backend.h"
#include "kit/collision_store.h"
#include "kit/headless/headless_backend.h"
#include "kit/input_script.h"
#include "kit/model/model_table.h"
#include "kit/net.h"
#include "kit/text_input.h"
#include "kit/view3d.h"
#include "util/cp932.h"
#include "util/path.h"

namespace kit {
namespace {

// Turns window events or a recorded script into input state, keeps the frame clock, and checks
// handles, ranges and paths before passing drawing and sound calls to the backend. A frame runs
// ProcessMessages, then the game's drawing, then Flip, which advances the frame count that script
// events are timed by. VirtualTime decides whether the clock follows counted flips or the
// monotonic system clock, and Flip, Wait and NowMs all obey it. Init must succeed before End shuts
// the backend down, and the destructor calls End as well.
constexpr std::int64_t kFrameNs = 16'666'667;
constexpr std::int64_t kBehindNs = 100'000'000;  // further behind than this: stop catching up

// (<chrono> cannot be used: its unit names do not survive the CP932 execution character set.)
std::int64_t SteadyNs() {
    // The monotonic clock does not jump when the system date is set, so differences between two
    // readings can be used for pacing.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void SleepNs(std::int64_t ns) {
    timespec t{static_cast<std::time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    // When a signal interrupts the sleep, nanosleep stores the time left in its second argument.
    // Passing `t` for both resumes with the remainder instead of starting over.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Shared by the whole process and null until RegisterSdlBackend is called, so registration has to
// come before MakeKit or MakeKitFromEnvironment if a window is wanted.
BackendFactory sdlFactory = nullptr;

}  // namespace

Kit::Kit(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)),
      textInputs_(std::make_unique<TextInputs>()),
      net_(std::make_unique<Net>()),
      models_(std::make_unique<ModelTable>()),
      collision_(std::make_unique<CollisionStore>()),
      scene_(std::make_unique<Scene3D>()) {
    // A null backend is replaced by the headless one, so the other methods can use backend_
    // without testing it.
    if (!backend_) backend_ = std::make_unique<HeadlessBackend>();
    UpdateView(scene_->view);
    // Gives NowMs a starting point before Init, which sets it again.
    startNs_ = SteadyNs();
}

Kit::~Kit() { End(); }

bool Kit::Headless() const { return backend_->Headless(); }

bool Kit::UseInputScript(const std::string& diskPath) {
    // The file is read into a separate object first, so a failed load leaves script_ as it was and
    // does not switch the kit to virtual time.
    auto script = std::make_unique<InputScript>();
    if (!script->Load(diskPath)) {
        std::fprintf(stderr, "input script %s: cannot be read; running without it\n", diskPath.c_str());
        return false;
    }
    script_ = std::move(script);
    return true;
}

bool Kit::Scripted() const { return script_ != nullptr; }

// A script forces the virtual clock even with a real window, so that the same flips and waits give
// the same times on each run.
bool Kit::VirtualTime() const { return script_ != nullptr || backend_->Headless(); }

// ---- frame ----

BoxAnswer Kit::NativeMessageBox(std::string_view caption, std::string_view text, BoxButtons buttons,
                                BoxIcon icon, BoxAnswer fallback) {
    // An unattended run has nobody to answer the box, so the fallback is returned before anything
    // can block. Further down only `text` is converted, because the caption is already UTF-8.
    if (Scripted() || backend_->Headless()) return fallback;
    return backend_->NativeMessageBox(std::string(caption), util::Cp932ToUtf8(text), buttons, icon,
                                      fallback);
}

int Kit::Init(const StartOptions& options) {
    // A repeated call reports success without restarting the clock. A failed backend Init leaves
    // initialised_ false, so Init can be tried again.
    if (initialised_) return 0;
    const int result = backend_->Init(options, options.caption);
    if (result < 0) return result;
    initialised_ = true;
    startNs_ = SteadyNs();
    // The first Flip is due one frame after Init. frames_ is not reset with the clock fields, so
    // script frames keep counting across an End and a new Init.
    nextFlipNs_ = startNs_ + kFrameNs;
    virtualMs_ = 0.0;
    virtualFrames_ = 0;
    return 0;
}

// Can be called repeatedly, and is, when the game calls it before the destructor does. The tables
// are replaced by empty ones rather than set to null, so model and collision calls made afterwards
// still find an object.
void Kit::End() {
    net_->CloseAll();
    // Model copies hold textures: they go while the backend can still release them.
    models_ = std::make_unique<ModelTable>();
    collision_ = std::make_unique<CollisionStore>();
    if (initialised_) {
        backend_->Shutdown();
        initialised_ = false;
    }
}

bool Kit::Initialised() const { return initialised_; }

void Kit::SetArchiveKey(std::string_view key) { archiveKey_.assign(key); }

void Kit::SetActivationHandler(ActivationHandler handler) { activation_ = std::move(handler); }

int Kit::ProcessMessages() {
    InputEvents events;
    // Runs under a script too: the close request and the focus change are still taken from the
    // window, while its keys, mouse and text are dropped in favour of the script's.
    backend_->PumpEvents(events);
    if (events.closeRequested) closeRequested_ = true;
    if (script_) ApplyScriptEvents();
    else ApplyRealInput(events);
    if (events.activityChanged && activation_) activation_(events.active);
    net_->Poll();
    backend_->UpdateAudio(NowMs());
    // closeRequested_ stays set once raised, so each later call returns -1 until ClearCloseRequest
    // is called.
    return closeRequested_ ? -1 : 0;
}

void Kit::PressKey(int code, bool down) {
    // Codes index keys_ and keyPresses_ directly, so anything outside 0..255 is dropped here,
    // whichever source it came from.
    if (code < 0 || code >= key::kCount) return;
    keys_[code] = down ? 1 : 0;
    if (down) {
        ++keyPresses_[code];
        textInputs_->Press(code);
    }
}

void Kit::ApplyPadEvent(const PadEvent& e) {
    // A key a pad takes hold of reaches the text fields as a press, as the keyboard's would.
    std::array<bool, key::kCount> before{};
    // Which keys the pads hold is noted before and after the event. Only a key that goes from free
    // to held, and that the keyboard is not holding already, counts as a new press for the text
    // fields.
    for (int code = 0; code < key::kCount; ++code) before[code] = pads_.Holds(code);
    pads_.Apply(e);
    for (int code = 0; code < key::kCount; ++code)
        if (!before[code] && !keys_[code] && pads_.Holds(code)) textInputs_->Press(code);
}

void Kit::ApplyRealInput(const InputEvents& events) {
    // Text first: what was typed before an Enter in the same frame belongs to the field it ends.
    textInputs_->Type(events.typedUtf8);
    // Presses are applied before releases, so a tap that falls inside one pump ends with the key
    // up but is still counted in keyPresses_ and seen by the text fields.
    for (int code : events.keysDown) PressKey(code, true);
    for (int code : events.keysUp) PressKey(code, false);
    for (const PadEvent& e : events.pads) ApplyPadEvent(e);
    if (events.mouseMoved) {
        mouseX_ = events.mouseX;
        mouseY_ = events.mouseY;
    }
    for (int b : events.buttonsDown) {
        // The mask keeps unknown button bits out of buttons_ and out of the press count. Releases
        // need no mask, since clearing a bit that was never set changes nothing.
        buttons_ |= b & (kMouseLeft | kMouseRight | kMouseMiddle);
        if (b & (kMouseLeft | kMouseRight | kMouseMiddle)) ++buttonPresses_;
    }
    for (int b : events.buttonsUp) buttons_ &= ~b;
    wheel_ += events.wheel;
}

void Kit::ApplyScriptEvents() {
    // Takes everything due up to the current frame, so events whose frame has already passed are
    // applied late rather than lost. Events for frame 0 arrive with the first ProcessMessages,
    // before any Flip.
    for (const ScriptEvent& e : script_->TakeDue(frames_, false)) {
        switch (e.kind) {
        case ScriptEvent::Kind::Key: PressKey(e.code, e.down); break;
        case ScriptEvent::Kind::Mouse:
            mouseX_ = e.code;
            mouseY_ = e.y;
            break;
        case ScriptEvent::Kind::Button:
            if (e.down) {
                buttons_ |= e.code;
                ++buttonPresses_;
            } else {
                buttons_ &= ~e.code;
            }
            break;
        case ScriptEvent::Kind::Wheel: wheel_ += e.code; break;
        case ScriptEvent::Kind::Text: textInputs_->Type(e.text); break;
        case ScriptEvent::Kind::Quit: closeRequested_ = true; break;
        case ScriptEvent::Kind::Shot: break;  // taken by Flip
        case ScriptEvent::Kind::Pad: ApplyPadEvent(e.pad); break;
        }
    }
}

void Kit::RunDueShots() {
    if (!script_) return;
    // A shot due on a frame that went through SkipFlip is saved by the next Flip, since TakeDue
    // also returns earlier frames. The path is a disk path already and is not resolved again. A
    // failed save is reported and not retried, because the event has been taken.
    for (const ScriptEvent& e : script_->TakeDue(frames_, true)) {
        if (backend_->SaveScreenPng(e.text, 0, 0, kScreenWidth, kScreenHeight) != 0) {
            std::fprintf(stderr, "input script line %d: cannot save %s\n", e.line, e.text.c_str());
        }
    }
}

bool Kit::CloseRequested() const { return closeRequested_; }

void Kit::ClearCloseRequest() { closeRequested_ = false; }

int Kit::NowMs() const {
    // Whole frames in integers, so that 60 flips are exactly 1000 ms however long the run.
    if (VirtualTime()) {
        // Multiplying before dividing keeps rounding from piling up: 1 flip gives 16, 2 give 33, 3
        // give 50 and 60 give 1000. Time spent in Wait is added with its fraction cut off.
        return static_cast<int>(virtualFrames_ * 1000 / 60 + static_cast<std::uint64_t>(virtualMs_));
    }
    return static_cast<int>((SteadyNs() - startNs_) / 1'000'000);
}

DateTime Kit::LocalTime() const {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become year
    // 2000, month 1.
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void Kit::SeedRandom(std::uint32_t seed) { rng_.Seed(seed); }

int Kit::Random(int maxInclusive) { return rng_.Upto(maxInclusive); }

void Kit::Wait(int ms) {
    if (ms <= 0) return;
    // On the virtual clock a wait returns at once and only moves NowMs forward, so scripted and
    // headless runs take no real time for it.
    if (VirtualTime()) virtualMs_ += ms;
    else SleepNs(static_cast<std::int64_t>(ms) * 1'000'000);
}

std::uint64_t Kit::FrameCount() const { return frames_; }

void Kit::Flip() {
    // Shots are taken before Present and before the count goes up, so a shot for frame 0 holds
    // what was drawn ahead of the first Flip.
    RunDueShots();
    backend_->Present();
    ++frames_;
    if (VirtualTime()) {
        ++virtualFrames_;
        return;
    }
    if (backend_->PacesItself()) return;
    const std::int64_t now = SteadyNs();
    // Pacing follows a running deadline, not the time of the last flip. A frame 40 ms late skips
    // the sleep and the deadline moves on by one frame, so the next frames run without waiting
    // until they catch up. At 150 ms late the deadline is moved to now, which avoids a long burst
    // of hurried frames.
    if (now < nextFlipNs_) SleepNs(nextFlipNs_ - now);
    else if (now - nextFlipNs_ > kBehindNs) nextFlipNs_ = now;
    nextFlipNs_ += kFrameNs;
}

void Kit::SkipFlip() {
    ++frames_;
    if (VirtualTime()) ++virtualFrames_;
}

// ---- input ----

void Kit::GetKeys(std::uint8_t out[key::kCount]) const {
    // The pads' keys are laid over the copy and never written to keys_, so letting go of a pad
    // button cannot release a key the keyboard still holds.
    std::memcpy(out, keys_.data(), keys_.size());
    if (pads_.Connected() == 0) return;
    for (int code = 0; code < key::kCount; ++code)
        if (pads_.Holds(code)) out[code] = 1;
}

bool Kit::AnyPadButton() const { return pads_.AnyButton(); }

int Kit::PadsConnected() const { return pads_.Connected(); }

int Kit::MouseButtons() const { return buttons_; }

void Kit::GetMouse(int& x, int& y) const {
    x = mouseX_;
    y = mouseY_;
}

void Kit::SetMouse(int x, int y) {
    // The stored position is updated along with the real pointer, so GetMouse agrees straight away
    // instead of waiting for the next pump.
    backend_->WarpMouse(x, y);
    mouseX_ = x;
    mouseY_ = y;
}

int Kit::TakeWheel() {
    // Reading empties the counter, so the steps go to whichever caller asks first.
    const int steps = wheel_;
    wheel_ = 0;
    return steps;
}

void Kit::ShowCursor(bool shown) { backend_->ShowCursor(shown); }

// Typed text goes to the active field as soon as it is pumped, so only the wheel is left to forget.
void Kit::ClearPendingInput() { wheel_ = 0; }

// ---- text-input fields ----

int Kit::MakeTextInput(int maxBytes, bool cancelAllowed, bool halfWidthOnly) {
    return textInputs_->Make(maxBytes, cancelAllowed, halfWidthOnly);
}

void Kit::DeleteTextInput(int field) {
    // Asked before Delete, while the field can still be the active one. Ruling out kInvalid keeps
    // the deletion of a bad handle from switching the backend's text input off.
    const bool wasActive = field != kInvalid && textInputs_->Active() == field;
    textInputs_->Delete(field);
    if (wasActive) backend_->SetTextInputActive(false);
}

void Kit::ActivateTextInput(int field) {
    backend_->SetTextInputActive(textInputs_->Activate(field) != kInvalid);
}

int Kit::TextInputState(int field) const { return textInputs_->State(field); }

std::string Kit::TextInputValue(int field) const { return textInputs_->Value(field); }

void Kit::SetTextInputValue(int field, std::string_view text) { textInputs_->SetValue(field, text); }

void Kit::DrawTextInput(int field, int x, int y, int font, Colour colour, bool caret) {
    if (!textInputs_->Valid(field)) return;
    const std::string value = textInputs_->Value(field);
    DrawString(x, y, value, colour, font);
    // The caret shows for frames 0 to 29, hides for 30 to 59 and so on, which is one blink a
    // second at 60 flips. It follows the frame count, so it blinks the same way on the virtual
    // clock.
    if (caret && (frames_ / 30) % 2 == 0) {
        const int left = x + StringWidth(value, font);
        DrawBox(left, y, left + 1, y + FontHeight(font), colour, true);
    }
}

// ---- 2D ----

void Kit::Clear() { backend_->Clear(); }

void Kit::SetDrawTarget(int image) {
    drawTarget_ = image;
    backend_->SetDrawTarget(image);
}

int Kit::MakeImage(int w, int h, bool alpha) { return backend_->MakeImage(w, h, alpha); }

int Kit::LoadImage(std::string_view path) {
    if (!util::FileExists(path)) return kInvalid;
    return backend_->LoadImage(util::DiskPath(path));
}

std::vector<int> Kit::LoadImageFrames(std::string_view path, int count, int across, int w, int h) {
    // Filled with kInvalid up front, so each early return still hands back `count` entries that
    // can be indexed. A count of zero or less gives an empty vector.
    std::vector<int> frames(count > 0 ? static_cast<std::size_t>(count) : 0, kInvalid);
    if (count <= 0 || across <= 0 || w <= 0 || h <= 0) return frames;
    const int whole = LoadImage(path);
    int imageW = 0, imageH = 0;
    if (!ImageSize(whole, imageW, imageH)) return frames;
    // Rounds up to whole rows: 10 frames at 4 across need (10 + 3) / 4 = 3. The 64-bit arithmetic
    // keeps large arguments from overflowing in the size check.
    const long long rows = (static_cast<long long>(count) + across - 1) / across;
    if (imageW < static_cast<long long>(across) * w || imageH < rows * h) {
        backend_->DeleteImage(whole);
        return frames;
    }
    for (int i = 0; i < count; ++i) {
        // Frames run left to right, then down: with 4 across, frame 5 is column 1, row 1, so its
        // corner lies at (w, h).
        frames[i] = backend_->SubImage(whole, (i % across) * w, (i / across) * h, w, h);
    }
    backend_->DeleteImage(whole);  // the frames keep the pixels
    return frames;
}

void Kit::DeleteImage(int image) {
    if (image != kInvalid) backend_->DeleteImage(image);
}

bool Kit::ImageSize(int image, int& w, int& h) const {
    return image != kInvalid && backend_->ImageSize(image, w, h);
}

void Kit::DrawImage(int x, int y, int image, bool transparent) {
    int w = 0, h = 0;
    if (!ImageSize(image, w, h)) return;
    const float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
    // Corners go clockwise from the top left, the order the other image calls use too, so each
    // corner keeps its place in the source rectangle.
    const Point quad[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    backend_->DrawQuad(image, 0, 0, w, h, quad, transparent);
}

void Kit::DrawRotated(int cx, int cy, double scale, double angle, int image, bool transparent) {
    int w = 0, h = 0;
    if (!ImageSize(image, w, h)) return;
    // Half sizes, because (cx, cy) is the image's centre and the corners are turned about it. With
    // a quarter turn the top-left corner (-hw, -hh) lands at (hh, -hw), at the upper right.
    const double hw = w * scale / 2, hh = h * scale / 2;
    const double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    Point quad[4];
    for (int i = 0; i < 4; ++i) {
        // y grows downwards, so this turns clockwise on screen
        const double px = corners[i][0], py = corners[i][1];
        quad[i] = {float(cx + px * c - py * s), float(cy + px * s + py * c)};
    }
    backend_->DrawQuad(image, 0, 0, w, h, quad, transparent);
}

void Kit::DrawStretched(int x1, int y1, int x2, int y2, int image, bool transparent) {
    int w = 0, h = 0;
    if (!ImageSize(image, w, h)) return;
    // The corners are passed on as given, neither sorted nor tested for an empty area, unlike in
    // DrawBox.
    const Point quad[4] = {{float(x1), float(y1)}, {float(x2), float(y1)}, {float(x2), float(y2)},
                           {float(x1), float(y2)}};
    backend_->DrawQuad(image, 0, 0, w, h, quad, transparent);
}

void Kit::DrawPart(int x, int y, int srcX, int srcY, int w, int h, int image, bool transparent) {
    int imageW = 0, imageH = 0;
    if (!ImageSize(image, imageW, imageH)) return;
    // Keep the source inside the image, moving the destination along with a clipped edge.
    if (srcX < 0) { x -= srcX; w += srcX; srcX = 0; }
    // With srcY = -10, y = 100 and h = 50, the part drawn becomes y = 110, h = 40 from source row
    // 0, so the visible pixels stay where they would have been.
    if (srcY < 0) { y -= srcY; h += srcY; srcY = 0; }
    if (srcX >= imageW || srcY >= imageH) return;
    w = std::min(w, imageW - srcX);
    h = std::min(h, imageH - srcY);
    // Tested after both clips, since moving a negative source edge to 0 can already have used up
    // the whole width or height.
    if (w <= 0 || h <= 0) return;
    const float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
    const Point quad[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    backend_->DrawQuad(image, srcX, srcY, w, h, quad, transparent);
}

void Kit::SetBlend(Blend mode, int alpha) { backend_->SetBlend(mode, std::clamp(alpha, 0, 255)); }

void Kit::SetBright(int r, int g, int b) {
    backend_->SetBright(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

void Kit::DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled) {
    if (x2 <= x1 || y2 <= y1) return;
    const float l = float(x1), t = float(y1), r = float(x2), b = float(y2);
    if (filled) {
        backend_->FillRect(l, t, r, b, colour);
        return;
    }
    // The four strips never overlap, so no pixel is blended twice when the colour is translucent.
    // A 3 x 3 box gives 3 pixels on top, 3 at the bottom and 1 on each side. The size tests drop
    // strips that would repeat another: a box one pixel high is just the top strip, and one a
    // single pixel wide has no separate right side.
    backend_->FillRect(l, t, r, t + 1, colour);                                 // top
    if (y2 - y1 > 1) backend_->FillRect(l, b - 1, r, b, colour);                // bottom
    if (y2 - y1 > 2) {
        backend_->FillRect(l, t + 1, l + 1, b - 1, colour);                     // left
        if (x2 - x1 > 1) backend_->FillRect(r - 1, t + 1, r, b - 1, colour);    // right
    }
}

void Kit::DrawLine(int x1, int y1, int x2, int y2, Colour colour) {
    backend_->DrawLine(float(x1), float(y1), float(x2), float(y2), colour);
}

int Kit::MakeFont(int size, int thickness) { return backend_->MakeFont(size, thickness); }

void Kit::DeleteFont(int font) {
    if (font != kInvalid) backend_->DeleteFont(font);
}

void Kit::DrawString(int x, int y, std::string_view text, Colour colour, int font, int edge) {
    if (text.empty()) return;
    backend_->DrawString(x, y, util::Cp932ToUtf8(text), colour, font, edge);
}

int Kit::StringWidth(std::string_view text, int font) const {
    if (text.empty()) return 0;
    return backend_->StringWidth(util::Cp932ToUtf8(text), font);
}

int Kit::FontHeight(int font) const { return backend_->FontHeight(font); }

int Kit::CaptureScreen() { return backend_->CaptureScreen(); }

int Kit::SaveScreenPng(std::string_view path, int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return -1;
    return backend_->SaveScreenPng(util::DiskPath(path), x1, y1, x2, y2);
}

// ---- sound: kInvalid is a quiet no-op everywhere ----

int Kit::LoadSound(std::string_view path, bool positional, bool streamed) {
    if (!util::FileExists(path)) return kInvalid;
    return backend_->LoadSound(util::DiskPath(path), positional, streamed);
}

int Kit::DuplicateSound(int sound) { return sound == kInvalid ? kInvalid : backend_->DuplicateSound(sound); }

void Kit::DeleteSound(int sound) {
    if (sound != kInvalid) backend_->DeleteSound(sound);
}

void Kit::PlaySound(int sound, Play mode, bool fromStart) {
    // Only Loop is told apart here; Normal and Background reach the backend as the same call.
    if (sound != kInvalid) backend_->PlaySound(sound, mode == Play::Loop, fromStart);
}

void Kit::StopSound(int sound) {
    if (sound != kInvalid) backend_->StopSound(sound);
}

bool Kit::SoundPlaying(int sound) const { return sound != kInvalid && backend_->SoundPlaying(sound); }

void Kit::SetSoundVolume(int sound, int volume) {
    if (sound != kInvalid) backend_->SetSoundVolume(sound, std::clamp(volume, 0, 255));
}

void Kit::SetSoundPosition(int sound, float x, float y, float z) {
    if (sound != kInvalid) backend_->SetSoundPosition(sound, x, y, z);
}

void Kit::SetSoundRadius(int sound, float radius) {
    if (sound != kInvalid) backend_->SetSoundRadius(sound, radius);
}

void Kit::SetListener(float x, float y, float z, float frontX, float frontY, float frontZ) {
    backend_->SetListener(x, y, z, frontX, frontY, frontZ);
}

void Kit::SetListenerVelocity(float x, float y, float z) { backend_->SetListenerVelocity(x, y, z); }

Net& Kit::Network() { return *net_; }

// ---- billboard batches ----

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 Unit(Vec3 v, Vec3 fallback) {
    const float len = Length(v);
    // Very short vectors have no dependable direction and would divide by almost zero, so the
    // fallback is used. A NaN length fails the comparison and takes the fallback too.
    return len > 1e-4f ? v * (1.0f / len) : fallback;
}

}  // namespace

// Builds a right and an up axis for the card from its facing, then places the four corners along
// them, starting at the top left and going clockwise as seen. The direction is taken from the eye
// to each card, not from the camera's view direction, so cards at the edge of the screen also turn
// to the eye.
void BillboardCorners(const View3D& view, const BillboardItem& item, Vec3 out[4]) {
    Vec3 camRight, camUp, camForward;
    CameraAxes(view, camRight, camUp, camForward);
    const Vec3 worldUp{0.0f, 1.0f, 0.0f};
    const Vec3 away = item.position - view.eye;  // from the eye to the card
    Vec3 right, up;
    // These values mean no roll, and the level facings keep them. For a Full card rolled by a
    // quarter turn (c = 0, s = 1), the point (0, 1) moves to (1, 0), so its top points right.
    float c = 1.0f, s = 0.0f;
    if (item.facing == Facing::Full) {
        const Vec3 forward = Unit(away, camForward);
        // For a card straight above or below the eye, worldUp and forward are parallel and their
        // cross product vanishes, so the camera's right axis stands in.
        right = Unit(Cross(worldUp, forward), camRight);
        up = Cross(forward, right);
        c = std::cos(item.roll);
        s = std::sin(item.roll);
    } else {
        // Height is dropped so the card turns about the vertical axis alone. A card directly above
        // or below the eye uses the camera's level direction, and if the camera looks straight up
        // or down as well, +z is used, so there is always an axis.
        const Vec3 level = Unit({away.x, 0.0f, away.z}, Unit({camForward.x, 0.0f, camForward.z}, {0.0f, 0.0f, 1.0f}));
        right = Cross(worldUp, level);
        up = item.facing == Facing::Upright ? worldUp : level;
    }
    const float xs[4] = {item.left, item.right, item.right, item.left};
    const float ys[4] = {item.top, item.top, item.bottom, item.bottom};
    for (int i = 0; i < 4; ++i) {
        // A positive roll turns clockwise as seen, like DrawBillboard.
        const float x = xs[i] * c + ys[i] * s, y = -xs[i] * s + ys[i] * c;
        out[i] = item.position + right * x + up * y;
    }
}

int Kit::ModelDrawMode(int model) const {
    const ModelInstance* m = models_->Find(model);
    return m ? m->drawMode : -1;
}

int Kit::DrawBillboardBatch(const BillboardItem* items, int count) {
    // Clearing keeps the vector's capacity, so drawing batches frame after frame need not allocate
    // each time. It comes before the early return, so an empty call also forgets the previous
    // batch.
    billboards_.clear();
    if (!items || count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        // Works on a copy, so limiting the opacity leaves the caller's array untouched.
        BillboardItem b = items[i];
        int w = 0, h = 0;
        if (!backend_->ImageSize(b.image, w, h) || w <= 0 || h <= 0) continue;
        if (!Finite(b.position) || !std::isfinite(b.left) || !std::isfinite(b.right) || !std::isfinite(b.top) ||
            !std::isfinite(b.bottom) || !std::isfinite(b.roll) || !std::isfinite(b.opacity))
            continue;
        // Only equal edges count as no area; a card with left greater than right passes. Opacity
        // above 1 is limited below, not rejected.
        if (b.left == b.right || b.top == b.bottom || !(b.opacity > 0.0f)) continue;
        if (b.facing != Facing::Upright && b.facing != Facing::Flat && b.facing != Facing::Full) continue;
        b.opacity = std::min(b.opacity, 1.0f);
        billboards_.push_back(b);
    }
    if (billboards_.empty()) return 0;
    // Accepted cards keep the caller's order, which decides how they blend over one another.
    backend_->DrawBillboards(billboards_.data(), static_cast<int>(billboards_.size()));
    return static_cast<int>(billboards_.size());
}

// ---- factories ----

void RegisterSdlBackend(BackendFactory factory) { sdlFactory = factory; }

// Returns null when the SDL backend is asked for but none is registered, or when its factory gives
// nothing. The caller has to test for that or fall back.
std::unique_ptr<Kit> MakeKit(Backends which) {
    if (which == Backends::Headless) return std::make_unique<Kit>(std::make_unique<HeadlessBackend>());
    if (!sdlFactory) return nullptr;
    std::unique_ptr<Backend> backend = sdlFactory();
    if (!backend) return nullptr;
    return std::make_unique<Kit>(std::move(backend));
}

std::unique_ptr<Kit> MakeKitFromEnvironment() {
    const char* which = std::getenv("ZV_KIT");
    // Any ZV_KIT value other than exactly "headless" is treated like an unset one and picks the
    // SDL backend, provided a factory was registered.
    const bool headless = (which && std::strcmp(which, "headless") == 0) || !sdlFactory;
    std::unique_ptr<Kit> kit = MakeKit(headless ? Backends::Headless : Backends::Sdl);
    // Covers a factory that returns null: the program then runs headless, and `kit` can be used
    // below without a test.
    if (!kit) kit = MakeKit(Backends::Headless);
    const char* script = std::getenv("ZV_INPUT_SCRIPT");
    // An empty variable counts as unset. The result is ignored on purpose of the fallback: a
    // script that cannot be read leaves a message on stderr and the kit runs unscripted.
    if (script && *script) kit->UseInputScript(script);
    return kit;
}

}  // namespace kit
