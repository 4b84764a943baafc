// Input through the SDL backend: the key table, the letterbox mapping and the event pump.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "kit/pad.h"
#include "kit/sdl/sdl_input.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

namespace key = kit::key;

// Checks how raw SDL input becomes the kit's own. The key, pad and letterbox tests call the
// conversion functions directly with known values. The PumpTest cases put made-up events on SDL's
// queue and read them back as one InputEvents, after a first Pump that empties the queue of
// whatever was there. The last two tests cover a backend without a display, before Init and after
// Shutdown.
TEST(KeyTable, MapsScancodesToKitKeys) {
    struct Case {
        SDL_Scancode scancode;
        int key;
    };
    for (Case c : {Case{SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_ESCAPE, key::ESCAPE}, {SDL_SCANCODE_Z, key::Z},
                   {SDL_SCANCODE_A, key::A}, {SDL_SCANCODE_1, key::K1}, {SDL_SCANCODE_0, key::K0},
                   {SDL_SCANCODE_LEFT, key::LEFT}, {SDL_SCANCODE_RIGHT, key::RIGHT}, {SDL_SCANCODE_UP, key::UP},
                   {SDL_SCANCODE_DOWN, key::DOWN}, {SDL_SCANCODE_F5, key::F5}, {SDL_SCANCODE_F11, key::F11},
                   {SDL_SCANCODE_F12, key::F12}, {SDL_SCANCODE_LCTRL, key::LCONTROL},
                   {SDL_SCANCODE_RCTRL, key::RCONTROL}, {SDL_SCANCODE_LSHIFT, key::LSHIFT},
                   {SDL_SCANCODE_SPACE, key::SPACE}, {SDL_SCANCODE_BACKSPACE, key::BACK},
                   {SDL_SCANCODE_TAB, key::TAB}, {SDL_SCANCODE_KP_ENTER, key::NUMPADENTER},
                   {SDL_SCANCODE_KP_5, key::NUMPAD5}, {SDL_SCANCODE_KP_PLUS, key::ADD},
                   {SDL_SCANCODE_DELETE, key::DELETE}, {SDL_SCANCODE_PAGEDOWN, key::PGDN},
                   {SDL_SCANCODE_HOME, key::HOME}, {SDL_SCANCODE_COMMA, key::COMMA},
                   {SDL_SCANCODE_SLASH, key::SLASH}, {SDL_SCANCODE_RALT, key::RALT}}) {
        EXPECT_EQ(kit::KitKeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    }
}

// Sorting brings equal codes side by side, which is what adjacent_find needs to see them.
TEST(KeyTable, EveryLetterDigitAndFunctionKeyIsMappedOnce) {
    std::vector<int> seen;
    // SDL numbers A to Z, then 1 to 9 and 0, in one unbroken run, so this loop covers 36 keys; F1
    // to F12 are a run of their own.
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_0; ++sc) seen.push_back(kit::KitKeyFromScancode(sc));
    for (int sc = SDL_SCANCODE_F1; sc <= SDL_SCANCODE_F12; ++sc) seen.push_back(kit::KitKeyFromScancode(sc));
    for (int code : seen) EXPECT_GT(code, 0);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two keys share a code";
}

TEST(KeyTable, UnknownScancodesAreIgnored) {
    // Mute and F24 are real keys without a kit code. The others try the ends of SDL's range of 512
    // scancodes, where a table lookup without a bounds check would read outside the table.
    for (int sc : {-1, 0, static_cast<int>(SDL_SCANCODE_MUTE), static_cast<int>(SDL_SCANCODE_F24), 511, 512, 100000})
        EXPECT_EQ(kit::KitKeyFromScancode(sc), -1) << sc;
}

// A point in the window and the pixel of the 800 x 600 screen it must map to.
struct MouseCase {
    int wx, wy, sx, sy;
};

TEST(Letterbox, ScalesAFourByThreeWindowWithoutBars) {
    kit::Letterbox box = kit::FitScreen(1600, 1200);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.w, 1600);
    EXPECT_EQ(box.h, 1200);
    // The scale is 2, rounded down, so window pixels 0 and 1 both give 0 and 1599 gives 799.
    // Points outside are held to the nearest edge: 1600 would give 800 and becomes 799, and -30
    // becomes 0.
    for (MouseCase c : {MouseCase{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 1, 1}, {800, 600, 400, 300}, {1599, 1199, 799, 599},
                        {1600, 1200, 799, 599}, {-30, 5000, 0, 599}}) {
        int sx = -1, sy = -1;
        kit::WindowToScreen(box, c.wx, c.wy, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.wx << "," << c.wy;
        EXPECT_EQ(sy, c.sy) << c.wx << "," << c.wy;
    }
}

// The smaller scale wins: 1080 / 600 is 1.8 against 1920 / 800, which is 2.4. The picture is 800 *
// 1.8 = 1440 wide, and the 480 left over make two bars of 240.
TEST(Letterbox, PutsBarsBesideAWideWindow) {
    kit::Letterbox box = kit::FitScreen(1920, 1080);
    EXPECT_EQ(box.w, 1440);
    EXPECT_EQ(box.h, 1080);
    EXPECT_EQ(box.x, 240);
    EXPECT_EQ(box.y, 0);
    // The bar comes off before scaling: (960 - 240) / 1.8 is 400. A point in a bar takes the
    // nearest column but keeps its row, so (239, 10) gives 0 and 10 / 1.8, rounded down to 5.
    for (MouseCase c : {MouseCase{240, 0, 0, 0}, {239, 10, 0, 5}, {0, 540, 0, 300}, {960, 540, 400, 300},
                        {1679, 1079, 799, 599}, {1680, 0, 799, 0}, {1919, 540, 799, 300}}) {
        int sx = -1, sy = -1;
        kit::WindowToScreen(box, c.wx, c.wy, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.wx << "," << c.wy;
        EXPECT_EQ(sy, c.sy) << c.wx << "," << c.wy;
    }
    // Here the width decides: the scale is 1, and the 400 spare rows are split above and below.
    kit::Letterbox tall = kit::FitScreen(800, 1000);
    EXPECT_EQ(tall.w, 800);
    EXPECT_EQ(tall.h, 600);
    EXPECT_EQ(tall.x, 0);
    EXPECT_EQ(tall.y, 200);
}

TEST(Letterbox, WarpTargetsMapBackToTheSamePixel) {
    for (auto [w, h] : {std::pair{800, 600}, {1600, 1200}, {1920, 1080}, {1366, 768}, {640, 480}, {1000, 1000}}) {
        kit::Letterbox box = kit::FitScreen(w, h);
        for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}, {123, 456}, {1, 598}}) {
            int wx = 0, wy = 0, sx = 0, sy = 0;
            // Plain rounding down would not come back. At 1366 x 768 the scale is 1.28, so screen
            // pixel 1 would go to window pixel 1, and 1 / 1.28 rounds down to 0.
            kit::ScreenToWindow(box, x, y, wx, wy);
            kit::WindowToScreen(box, wx, wy, sx, sy);
            if (box.w >= 800) {  // a smaller window cannot tell neighbouring pixels apart
                EXPECT_EQ(sx, x) << w << "x" << h;
                EXPECT_EQ(sy, y) << w << "x" << h;
            }
            // Whatever the scale, the pointer must land on the picture and not in a bar.
            EXPECT_GE(wx, box.x);
            EXPECT_LT(wx, box.x + box.w);
            EXPECT_GE(wy, box.y);
            EXPECT_LT(wy, box.y + box.h);
        }
    }
    // A window without a size gives a box without one, and the mapping must answer 0, 0 rather
    // than divide by it.
    kit::Letterbox none = kit::FitScreen(0, 0);
    int sx = -1, sy = -1;
    kit::WindowToScreen(none, 10, 10, sx, sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
}

class PumpTest : public SdlBackendTest {
protected:
    // Starts from a fresh InputEvents, so what a test sees comes from this one call.
    kit::InputEvents Pump() {
        kit::InputEvents events;
        backend->PumpEvents(events);
        return events;
    }
    // SDL_PushEvent copies the event into the queue, so the local one may go out of scope or be
    // filled again.
    void PushKey(Uint32 type, SDL_Scancode scancode, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = static_cast<Uint8>(repeat);
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
};

TEST_F(PumpTest, KeysArriveInOrderWithoutRepeatsOrUnknownKeys) {
    Pump();  // whatever the window manager said on opening
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Z);
    // A held key repeats its press; the kit must report Z only once.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Z, 1);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_MUTE);
    PushKey(SDL_KEYUP, SDL_SCANCODE_Z);
    kit::InputEvents e = Pump();
    // Ctrl comes before Z, as pushed. It is never released, so only Z appears in keysUp.
    EXPECT_EQ(e.keysDown, (std::vector<int>{key::LCONTROL, key::Z}));
    EXPECT_EQ(e.keysUp, (std::vector<int>{key::Z}));
    EXPECT_FALSE(e.closeRequested);
}

TEST_F(PumpTest, MouseButtonsWheelTextAndQuit) {
    Pump();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    e.button.y = 50;
    SDL_PushEvent(&e);
    // The event is a union, so it is emptied between kinds to keep old button fields from being
    // read as part of the next one.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_MIDDLE;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    SDL_PushEvent(&e);
    e.wheel.y = 1;
    // A flipped device reports the opposite sign, so this 1 counts as -1.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    // The character takes three bytes in UTF-8 and the letter one, so the text must pass through
    // as bytes. The cast is for C++20, where u8 literals are no longer plain char.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", reinterpret_cast<const char*>(u8"あa"));
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    kit::InputEvents got = Pump();
    EXPECT_EQ(got.buttonsDown, (std::vector<int>{kit::kMouseRight}));
    EXPECT_EQ(got.buttonsUp, (std::vector<int>{kit::kMouseMiddle}));
    EXPECT_EQ(got.wheel, 1);  // 2 away, then 1 towards on a flipped device
    EXPECT_EQ(got.typedUtf8, reinterpret_cast<const char*>(u8"あa"));
    EXPECT_TRUE(got.closeRequested);
}

TEST_F(PumpTest, MouseMotionIsInScreenPixels) {
    Pump();
    int ww = 0, wh = 0;
    // The window may not have the size that was asked for, so the test measures the real one and
    // builds its letterbox from that.
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &ww, &wh);
    kit::Letterbox box = kit::FitScreen(ww, wh);
    int wx = 0, wy = 0;
    // Finds the window point to send by mapping the wanted pixel backwards. The exact comparison
    // below needs a picture at least 800 wide.
    kit::ScreenToWindow(box, 640, 480, wx, wy);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = wx;
    e.motion.y = wy;
    SDL_PushEvent(&e);
    kit::InputEvents got = Pump();
    ASSERT_TRUE(got.mouseMoved);
    EXPECT_EQ(got.mouseX, 640);
    EXPECT_EQ(got.mouseY, 480);
}

TEST_F(PumpTest, FocusChangesReportActivity) {
    Pump();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    kit::InputEvents lost = Pump();
    EXPECT_TRUE(lost.activityChanged);
    EXPECT_FALSE(lost.active);
    // With nothing new in the queue, activityChanged drops back to false while active keeps its
    // last state: the first tells of a change, the second of how things stand.
    kit::InputEvents quiet = Pump();
    EXPECT_FALSE(quiet.activityChanged);
    EXPECT_FALSE(quiet.active);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    kit::InputEvents gained = Pump();
    EXPECT_TRUE(gained.activityChanged);
    EXPECT_TRUE(gained.active);
}

TEST(PadTable, MapsControllerButtonsAndAxes) {
    const struct {
        int sdl;
        kit::PadButton button;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_A, kit::PadButton::A},
                   {SDL_CONTROLLER_BUTTON_B, kit::PadButton::B},
                   {SDL_CONTROLLER_BUTTON_START, kit::PadButton::Start},
                   {SDL_CONTROLLER_BUTTON_DPAD_UP, kit::PadButton::DPadUp},
                   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kit::PadButton::DPadDown},
                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kit::PadButton::DPadLeft},
                   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kit::PadButton::DPadRight}};
    for (const auto& c : buttons) EXPECT_EQ(kit::KitPadButtonFromSdl(c.sdl), static_cast<int>(c.button)) << c.sdl;
    // The two values just outside SDL's range of buttons, -1 and one past the last, must not reach
    // the table.
    EXPECT_EQ(kit::KitPadButtonFromSdl(SDL_CONTROLLER_BUTTON_INVALID), -1);
    EXPECT_EQ(kit::KitPadButtonFromSdl(SDL_CONTROLLER_BUTTON_MAX), -1);
    EXPECT_EQ(kit::KitPadAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTX), static_cast<int>(kit::PadAxis::LeftX));
    EXPECT_EQ(kit::KitPadAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTY), static_cast<int>(kit::PadAxis::LeftY));
    // The right stick and the triggers have no place in the kit and are dropped.
    EXPECT_EQ(kit::KitPadAxisFromSdl(SDL_CONTROLLER_AXIS_RIGHTX), -1);
    EXPECT_EQ(kit::KitPadAxisFromSdl(SDL_CONTROLLER_AXIS_TRIGGERLEFT), -1);
}

TEST_F(PumpTest, ControllerButtonsStickAndUnplugArriveAsPadEvents) {
    Pump();
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    // The id only has to come through unchanged; no controller with it needs to be plugged in.
    e.cbutton.which = 5;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    SDL_PushEvent(&e);
    e.cbutton.button = SDL_CONTROLLER_BUTTON_MAX;  // unknown: dropped
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 5;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -20000;
    SDL_PushEvent(&e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;  // ignored
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 5;
    SDL_PushEvent(&e);
    const kit::InputEvents got = Pump();
    // Five events went in, and the unknown button and the trigger were dropped. The rest share one
    // list, so their order is kept across kinds.
    ASSERT_EQ(got.pads.size(), 3u);
    EXPECT_EQ(got.pads[0].kind, kit::PadEvent::Kind::Button);
    EXPECT_EQ(got.pads[0].pad, 5);
    EXPECT_EQ(got.pads[0].control, static_cast<int>(kit::PadButton::A));
    EXPECT_TRUE(got.pads[0].down);
    EXPECT_EQ(got.pads[1].kind, kit::PadEvent::Kind::Axis);
    EXPECT_EQ(got.pads[1].control, static_cast<int>(kit::PadAxis::LeftY));
    // The stick's raw value arrives unscaled and without a dead zone.
    EXPECT_EQ(got.pads[1].value, -20000);
    EXPECT_EQ(got.pads[2].kind, kit::PadEvent::Kind::Removed);
    EXPECT_EQ(got.pads[2].pad, 5);
}

TEST(MessageBox, WithoutADisplayTheFallbackAnswers) {
    // The threadsafe style runs the test program afresh for the child instead of only forking,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process, so neither the removed display variables nor the exit touches the
    // other tests.
    auto ask = [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        auto backend = kit::MakeSdlBackend();
        kit::BoxAnswer a = backend->NativeMessageBox("Zelvane", "?", kit::BoxButtons::YesNoCancel,
                                                     kit::BoxIcon::Question, kit::BoxAnswer::No);
        // The answer travels as the exit code. Adding 10 keeps it apart from 0 and 1, the codes an
        // ordinary success or failure would give.
        std::exit(10 + static_cast<int>(a));
    };
    EXPECT_EXIT(ask(), ::testing::ExitedWithCode(10 + static_cast<int>(kit::BoxAnswer::No)), "");
}

// Calls made before Init must do nothing or return their failure value, without needing a window.
TEST(Backend, NotHeadlessAndHarmlessBeforeInitAndAfterShutdown) {
    auto backend = kit::MakeSdlBackend();
    EXPECT_FALSE(backend->Headless());
    kit::InputEvents e;
    backend->PumpEvents(e);
    backend->Clear();
    backend->Present();
    backend->FillRect(0, 0, 10, 10, 0xFFFFFF);
    EXPECT_EQ(backend->MakeImage(10, 10, false), kit::kInvalid);
    EXPECT_EQ(backend->LoadImage("nothing.png"), kit::kInvalid);
    EXPECT_EQ(backend->MakeFont(16, 3), kit::kInvalid);
    EXPECT_EQ(backend->CaptureScreen(), kit::kInvalid);
    EXPECT_EQ(backend->SaveScreenPng("x.png", 0, 0, 10, 10), -1);
    EXPECT_FALSE(backend->SoundPlaying(0));
    // Shutdown without an Init before it must not spoil the Init that follows.
    backend->Shutdown();
    kit::StartOptions options;
    ASSERT_EQ(backend->Init(options, "twice"), 0);
    backend->Shutdown();
    // The second call finds nothing left to release, and afterwards the backend refuses images
    // just as it did before Init.
    backend->Shutdown();
    EXPECT_EQ(backend->MakeImage(10, 10, false), kit::kInvalid);
}

}  // namespace
}  // namespace zvtest
