// A headless kit driven by an input script: input arrives on its frame, quit and shot events act,
// and the clock runs on frames.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "kit/keys.h"
#include "kit/kit.h"
#include "kit/net.h"
#include "kit_fixture.h"

namespace {

using zvtest::KitTest;
using zvtest::Step;
using zvtest::U8;
namespace key = kit::key;

// Drives a kit frame by frame and checks what input, close requests, clock, random numbers and
// sockets do. Input comes either from a script file in a temporary folder or from the headless
// backend's queue, which plays the part of real devices; both show in the kit's state once
// ProcessMessages has run. A frame is a Flip followed by ProcessMessages, and script lines are
// timed by the number of frames gone by. The later tests swap in a backend that claims to have a
// window, then check how the environment chooses backend and script.
bool Down(const kit::Kit& k, int code) {
    std::uint8_t keys[key::kCount];
    k.GetKeys(keys);
    return keys[code] == 1;
}

TEST_F(KitTest, ScriptedKeyArrivesAfterItsFrameOfFlips) {
    // The leading number counts frames since the start, so the key is down after the second step
    // and up after the fourth. The mixed case shows that scripts may write key names either way.
    StartScripted("2 key Z down\n4 key z up\n");
    EXPECT_FALSE(Down(*kit_, key::Z));
    Step(*kit_);
    EXPECT_FALSE(Down(*kit_, key::Z)) << "seen after one flip";
    Step(*kit_);
    EXPECT_TRUE(Down(*kit_, key::Z));
    Step(*kit_);
    EXPECT_TRUE(Down(*kit_, key::Z)) << "held keys stay down";
    Step(*kit_);
    EXPECT_FALSE(Down(*kit_, key::Z));

    std::uint8_t keys[key::kCount];
    kit_->GetKeys(keys);
    for (int i = 0; i < key::kCount; ++i) EXPECT_EQ(keys[i], 0) << i;
}

// A frame that frame skipping leaves unshown counts like a flip: a script's events keep their frame,
// the frame count and the frame clock run on, and no screen is shown.
TEST_F(KitTest, SkippedFramesCountLikeFlips) {
    StartScripted("3 key Z down\n");
    // SkipFlip stands in for Flip here, and ProcessMessages still follows it so that the script
    // can act on the new frame.
    kit_->SkipFlip();
    kit_->ProcessMessages();
    kit_->SkipFlip();
    kit_->ProcessMessages();
    EXPECT_FALSE(Down(*kit_, key::Z));
    kit_->Flip();
    kit_->ProcessMessages();
    EXPECT_TRUE(Down(*kit_, key::Z)) << "on the third frame, two of them unshown";
    EXPECT_EQ(kit_->FrameCount(), 3u);
    // Three frames at 60 per second make 50 ms, so the two skipped ones moved the clock too.
    EXPECT_EQ(kit_->NowMs(), 50);
}

TEST_F(KitTest, ScriptedMouseButtonsAndWheel) {
    StartScripted("1 mouse 320 240\n"
                  "1 button left down\n"
                  "2 button right down\n"
                  "2 wheel 2\n"
                  "3 button left up\n"
                  "3 wheel -5\n"
                  "3 wheel 1\n");
    int x = -1, y = -1;
    Step(*kit_);
    kit_->GetMouse(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    EXPECT_EQ(kit_->MouseButtons(), kit::kMouseLeft);
    Step(*kit_);
    EXPECT_EQ(kit_->MouseButtons(), kit::kMouseLeft | kit::kMouseRight);
    Step(*kit_);
    EXPECT_EQ(kit_->MouseButtons(), kit::kMouseRight);
    // Wheel steps add up until taken.
    EXPECT_EQ(kit_->TakeWheel(), -2);
    // Taking empties the sum: the 2 from frame 2 and the -5 and 1 from frame 3 were handed out
    // once, as -2.
    EXPECT_EQ(kit_->TakeWheel(), 0);
}

TEST_F(KitTest, ScriptIgnoresRealInputButHonoursCloseAndActivity) {
    // A script without events is still a script, which is enough to shut out real input.
    StartScripted("# nothing but a comment\n");
    bool active = true;
    int calls = 0;
    kit_->SetActivationHandler([&](bool a) {
        active = a;
        ++calls;
    });
    auto& b = Backend();
    b.queued.keysDown = {key::A};
    b.queued.mouseMoved = true;
    b.queued.mouseX = 50;
    b.queued.buttonsDown = {kit::kMouseLeft};
    b.queued.wheel = 3;
    b.queued.activityChanged = true;
    b.queued.active = false;
    b.queued.closeRequested = true;
    // Key, mouse and wheel from the queue are dropped, but the activity change and the close
    // request pass through, so a scripted run can still be closed by its window.
    EXPECT_NE(kit_->ProcessMessages(), 0);

    EXPECT_FALSE(Down(*kit_, key::A));
    int x = -1, y = -1;
    kit_->GetMouse(x, y);
    // The mouse stays at its starting position rather than moving to the queued 50.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(kit_->MouseButtons(), 0);
    EXPECT_EQ(kit_->TakeWheel(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(active);
    EXPECT_TRUE(kit_->CloseRequested());
}

TEST_F(KitTest, QuitEventRequestsCloseUntilCleared) {
    StartScripted("1 quit\n");
    // No flip has happened yet, so the event for frame 1 is not due.
    EXPECT_EQ(kit_->ProcessMessages(), 0);
    kit_->Flip();
    EXPECT_NE(kit_->ProcessMessages(), 0);
    EXPECT_TRUE(kit_->CloseRequested());
    Step(*kit_, 3);
    EXPECT_NE(kit_->ProcessMessages(), 0) << "the request stays until cleared";
    kit_->ClearCloseRequest();
    EXPECT_EQ(kit_->ProcessMessages(), 0);
    EXPECT_FALSE(kit_->CloseRequested());
}

TEST_F(KitTest, ShotEventWritesAPngOnItsFrame) {
    // Creates the folder that the first shot is written to.
    dir_.Write("shots/keep", "");
    // The second event names a folder that does not exist. Its failure must not stop the run or
    // the later shot.
    StartScripted("2 shot shots/title.png\n0 shot missing-folder/x.png\n");
    Step(*kit_, 2);
    EXPECT_FALSE(dir_.Exists("shots/title.png")) << "taken before the frame drawn after two flips";
    // The shot for frame 2 shows what is drawn after two flips, so the file appears during the
    // third step.
    Step(*kit_);
    ASSERT_TRUE(dir_.Exists("shots/title.png"));
    EXPECT_EQ(zvtest::CheckBlackPng(dir_.Read("shots/title.png"), 800, 600), "");
    // Taking shots adds no presents of its own: three steps, three presents.
    EXPECT_EQ(Backend().presents, 3);
}

TEST_F(KitTest, MissingScriptLeavesTheKitUnscripted) {
    // A missing script is reported by the return value alone; the kit can still be started and
    // run.
    EXPECT_FALSE(kit_->UseInputScript("nowhere.txt"));
    EXPECT_FALSE(kit_->Scripted());
    Start();
    Step(*kit_);
    EXPECT_EQ(kit_->FrameCount(), 1u);
}

TEST_F(KitTest, VirtualClockCountsFlipsAndWaits) {
    Start();
    EXPECT_EQ(kit_->NowMs(), 0);
    kit_->Flip();
    // Time is worked out from the total frame count and rounded down: 1000 / 60 gives 16, 2000 /
    // 60 gives 33. Adding 16 per flip would reach just 960 after 60 frames.
    EXPECT_EQ(kit_->NowMs(), 16);
    kit_->Flip();
    EXPECT_EQ(kit_->NowMs(), 33);
    // Starts at 2 because two flips have already been made, which brings the total to 60.
    for (int i = 2; i < 60; ++i) kit_->Flip();
    EXPECT_EQ(kit_->NowMs(), 1000);
    EXPECT_EQ(kit_->FrameCount(), 60u);
    kit_->Wait(250);
    EXPECT_EQ(kit_->NowMs(), 1250);
    // A negative wait leaves the clock alone instead of turning it back.
    kit_->Wait(-5);
    EXPECT_EQ(kit_->NowMs(), 1250);
    for (int i = 0; i < 6000; ++i) kit_->Flip();
    // 6060 flips make 101000 ms, plus the 250 ms waited.
    EXPECT_EQ(kit_->NowMs(), 101250) << "no drift over a long run";
}

TEST_F(KitTest, RandomStaysInRangeAndRepeatsForASeed) {
    for (int max : {0, 1, 6, 1000}) {
        bool sawZero = false, sawMax = false;
        for (int i = 0; i < 4000; ++i) {
            const int r = kit_->Random(max);
            ASSERT_GE(r, 0);
            // The upper bound is inclusive, so Random(1) can give 0 or 1.
            ASSERT_LE(r, max);
            sawZero |= r == 0;
            sawMax |= r == max;
        }
        // Both ends are demanded for small ranges alone: 4000 draws from 1001 values could miss
        // one by chance.
        if (max <= 6) {
            EXPECT_TRUE(sawZero && sawMax) << max;
        }
    }
    // A negative bound gives 0.
    EXPECT_EQ(kit_->Random(-4), 0);

    // Seeds afresh on each call, so the sequence depends on the seed and not on the draws made
    // before it.
    auto draw = [&](std::uint32_t seed) {
        kit_->SeedRandom(seed);
        std::string seq;
        for (int i = 0; i < 32; ++i) seq += std::to_string(kit_->Random(99)) + ",";
        return seq;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST_F(KitTest, InitHandsTheCaptionOverAsUtf8) {
    kit::StartOptions options;
    options.caption = U8(u8"ゼルヴェーン 終了");  // captions stay UTF-8: the game's title needs it
    ASSERT_EQ(kit_->Init(options), 0);
    EXPECT_TRUE(kit_->Initialised());
    EXPECT_EQ(Backend().caption, U8(u8"ゼルヴェーン 終了"));
}

TEST_F(KitTest, RealInputFromTheBackendUpdatesTheState) {
    Start();
    auto& b = Backend();
    b.queued.keysDown = {key::LEFT, key::SPACE, 300, -1};  // codes out of range are dropped
    b.queued.mouseMoved = true;
    b.queued.mouseX = 10;
    b.queued.mouseY = 20;
    b.queued.buttonsDown = {kit::kMouseMiddle};
    b.queued.wheel = 4;
    // Without a script the queue reaches the kit's state, the counterpart of the scripted test
    // above.
    kit_->ProcessMessages();
    EXPECT_TRUE(Down(*kit_, key::LEFT));
    EXPECT_TRUE(Down(*kit_, key::SPACE));
    int x = 0, y = 0;
    kit_->GetMouse(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(kit_->MouseButtons(), kit::kMouseMiddle);

    // Forgetting pending input drops the wheel but keeps what is held.
    kit_->ClearPendingInput();
    EXPECT_EQ(kit_->TakeWheel(), 0);
    EXPECT_TRUE(Down(*kit_, key::LEFT));

    // Just the release of LEFT is queued. SPACE has to stay down without being reported again.
    b.queued.keysUp = {key::LEFT};
    b.queued.buttonsUp = {kit::kMouseMiddle};
    kit_->ProcessMessages();
    EXPECT_FALSE(Down(*kit_, key::LEFT));
    EXPECT_TRUE(Down(*kit_, key::SPACE));
    EXPECT_EQ(kit_->MouseButtons(), 0);
}

TEST_F(KitTest, SetMouseWarpsAndMovesAtOnce) {
    StartScripted("0 mouse 1 1\n");
    // Takes effect without a ProcessMessages call and replaces the position set by the script. The
    // backend is told as well, so that its pointer follows.
    kit_->SetMouse(400, 300);
    int x = 0, y = 0;
    kit_->GetMouse(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(Backend().warpX, 400);
    EXPECT_EQ(Backend().warpY, 300);
}

TEST_F(KitTest, EndClosesSocketsAndIsSafeTwice) {
    Start();
    const int udp = kit_->Network().MakeUdp(-1);
    ASSERT_NE(udp, -1);
    kit_->End();
    EXPECT_FALSE(kit_->Initialised());
    EXPECT_FALSE(Backend().initialised);
    // The old socket number no longer leads to a port once End has run.
    EXPECT_EQ(kit_->Network().UdpPort(udp), -1);
    kit_->End();
}

// A backend with a window of its own: asks real questions and can fail to start.
class WindowedBackend : public kit::HeadlessBackend {
public:
    // A negative value makes Init fail with that value before the headless Init runs; otherwise
    // start-up goes on as usual.
    int initResult = 0;
    std::string askedCaption, askedText;
    // This answer is what makes the kit treat the backend as one with a window.
    bool Headless() const override { return false; }
    kit::BoxAnswer NativeMessageBox(std::string_view caption, std::string_view text, kit::BoxButtons,
                                    kit::BoxIcon, kit::BoxAnswer) override {
        askedCaption.assign(caption);
        askedText.assign(text);
        return kit::BoxAnswer::No;
    }
    int Init(const kit::StartOptions& o, std::string_view caption) override {
        return initResult < 0 ? initResult : HeadlessBackend::Init(o, caption);
    }
};

TEST(KitWindowed, MessageBoxAsksTheBackendOnlyWhenItHasAWindowAndNoScript) {
    zvtest::TempDir dir;
    auto owned = std::make_unique<WindowedBackend>();
    // The reference is taken before ownership moves into the kit, and stays valid for as long as k
    // lives.
    WindowedBackend& backend = *owned;
    kit::Kit k(std::move(owned));
    // The default is Yes but the backend answers No, so getting No proves that the backend was
    // asked.
    EXPECT_EQ(k.NativeMessageBox(U8(u8"確認"), "終了しますか？", kit::BoxButtons::YesNo, kit::BoxIcon::Question,
                                 kit::BoxAnswer::Yes),
              kit::BoxAnswer::No);
    EXPECT_EQ(backend.askedCaption, U8(u8"確認"));
    // The text was passed as a plain literal and arrives as UTF-8, while the caption was UTF-8
    // from the start.
    EXPECT_EQ(backend.askedText, U8(u8"終了しますか？"));

    dir.Write("s.txt", "0 quit\n");
    ASSERT_TRUE(k.UseInputScript("s.txt"));
    // With a script in use the given default comes back. Cancel cannot have come from this
    // backend, which answers No, and a scripted run never waits for a person.
    EXPECT_EQ(k.NativeMessageBox("a", "b", kit::BoxButtons::Ok, kit::BoxIcon::Info, kit::BoxAnswer::Cancel),
              kit::BoxAnswer::Cancel);

    auto headless = kit::MakeKit(kit::Backends::Headless);
    EXPECT_EQ(headless->NativeMessageBox("a", "b", kit::BoxButtons::YesNoCancel, kit::BoxIcon::Warning,
                                         kit::BoxAnswer::Yes),
              kit::BoxAnswer::Yes);
}

TEST(KitWindowed, FailedInitIsReported) {
    auto owned = std::make_unique<WindowedBackend>();
    owned->initResult = -3;
    kit::Kit k(std::move(owned));
    EXPECT_EQ(k.Init(kit::StartOptions{}), -3);
    EXPECT_FALSE(k.Initialised());
}

TEST(KitWindowed, RealTimeClockRunsWithoutFlips) {
    kit::Kit k(std::make_unique<WindowedBackend>());
    ASSERT_EQ(k.Init(kit::StartOptions{}), 0);
    k.Wait(30);
    // At least 30, not exactly, because a real wait may take longer than asked.
    EXPECT_GE(k.NowMs(), 30) << "a real wait shows on the real clock";
}

std::unique_ptr<kit::Backend> MakeWindowed() { return std::make_unique<WindowedBackend>(); }

// Restores the environment and the registered factory after a test.
class KitFactoryTest : public ::testing::Test {
protected:
    // The factory and the environment belong to the whole process, so values left behind would
    // change which backend later tests get.
    void TearDown() override {
        kit::RegisterSdlBackend(nullptr);
        setenv("ZV_KIT", "headless", 1);
        unsetenv("ZV_INPUT_SCRIPT");
    }
    zvtest::TempDir dir_;
};

TEST_F(KitFactoryTest, ChoosesTheBackendFromTheEnvironment) {
    EXPECT_EQ(kit::MakeKit(kit::Backends::Sdl), nullptr) << "nothing registered";
    // With no factory registered, the environment still yields a headless kit.
    EXPECT_TRUE(kit::MakeKitFromEnvironment()->Headless());

    kit::RegisterSdlBackend(&MakeWindowed);
    ASSERT_NE(kit::MakeKit(kit::Backends::Sdl), nullptr);
    EXPECT_FALSE(kit::MakeKit(kit::Backends::Sdl)->Headless());
    setenv("ZV_KIT", "headless", 1);
    EXPECT_TRUE(kit::MakeKitFromEnvironment()->Headless());
    // With ZV_KIT unset, the registered factory is preferred over the headless backend.
    unsetenv("ZV_KIT");
    EXPECT_FALSE(kit::MakeKitFromEnvironment()->Headless());
}

TEST_F(KitFactoryTest, PicksUpTheInputScript) {
    dir_.Write("run.txt", "3 quit\n");
    setenv("ZV_INPUT_SCRIPT", "run.txt", 1);
    EXPECT_TRUE(kit::MakeKitFromEnvironment()->Scripted());
    // A script that cannot be found does not prevent the kit from being made; it just runs
    // unscripted.
    setenv("ZV_INPUT_SCRIPT", "gone.txt", 1);
    auto k = kit::MakeKitFromEnvironment();
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->Scripted());
}

}  // namespace
