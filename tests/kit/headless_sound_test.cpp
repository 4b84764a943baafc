// Headless sounds through the kit: lengths from the file, playing on the kit's clock, loops, stops and
// duplicates, and harmless calls on bad handles.
#include <string>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit_fixture.h"

namespace {

using zvtest::KitTest;
using zvtest::Step;

std::string Le16(int v) { return {char(v & 255), char((v >> 8) & 255)}; }
// Builds on Le16 with the low half first, as RIFF stores its chunk sizes and rates.
std::string Le32(int v) { return Le16(v & 0xFFFF) + Le16((v >> 16) & 0xFFFF); }

// A mono 16-bit PCM WAV file of `ms` milliseconds of silence at 8000 Hz.
std::string Wav(int ms) {
    // 8000 frames a second are 8 per millisecond, so 100 ms give 800 frames and 1600 bytes.
    const int frames = 8 * ms;
    const int dataBytes = frames * 2;
    // The 36 covers what follows the RIFF size besides the samples: 4 bytes for WAVE, 24 for the
    // format chunk and 8 for the data chunk's header. The byte rate is 8000 * 2 = 16000, so 1600
    // bytes last 100 ms.
    return "RIFF" + Le32(36 + dataBytes) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(8000) +
           Le32(16000) + Le16(2) + Le16(16) + "data" + Le32(dataBytes) + std::string(dataBytes, '\0');
}

// Gives each test a started kit and a fresh 100 ms sound in gun_, with a broken file beside it for
// the load failures.
class SoundTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Written with forward slashes but loaded below with backslashes, so every test here also
        // relies on the kit accepting both.
        dir_.Write("Media/Snd/Gun.wav", Wav(100));
        dir_.Write("Media/Snd/Bad.wav", "RIFF nonsense");
        Start();
        gun_ = kit_->LoadSound("Media\\Snd\\Gun.wav", true);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with an invalid gun_.
        ASSERT_NE(gun_, kit::kInvalid);
    }
    const kit::HeadlessBackend::Sound& Info(int s) {
        const auto* info = Backend().SoundInfo(s);
        EXPECT_NE(info, nullptr);
        static const kit::HeadlessBackend::Sound none;
        return info ? *info : none;
    }
    int gun_ = kit::kInvalid;
};

TEST_F(SoundTest, LengthComesFromTheFile) {
    EXPECT_EQ(Info(gun_).lengthMs, 100);
    EXPECT_TRUE(Info(gun_).positional);
    EXPECT_EQ(kit_->LoadSound("Media\\Snd\\Bad.wav", false), kit::kInvalid);
    EXPECT_EQ(kit_->LoadSound("Media\\Snd\\None.wav", false), kit::kInvalid);
}

TEST_F(SoundTest, OnceStopsByItselfAfterItsLength) {
    kit_->PlaySound(gun_, kit::Play::Normal);
    EXPECT_TRUE(kit_->SoundPlaying(gun_));
    // The kit's clock advances a sixtieth of a second per step, so the sixth step lands exactly on
    // the sound's length, where it must already count as finished.
    Step(*kit_, 5);  // 83 ms
    EXPECT_TRUE(kit_->SoundPlaying(gun_));
    Step(*kit_);  // 100 ms
    EXPECT_FALSE(kit_->SoundPlaying(gun_));
}

TEST_F(SoundTest, BackgroundPlaysOnceToo) {
    kit_->PlaySound(gun_, kit::Play::Background);
    Step(*kit_, 6);
    EXPECT_FALSE(kit_->SoundPlaying(gun_));
}

TEST_F(SoundTest, LoopKeepsPlayingUntilStopped) {
    kit_->PlaySound(gun_, kit::Play::Loop);
    // Thirty steps are 500 ms, five times the sound's length.
    Step(*kit_, 30);
    EXPECT_TRUE(kit_->SoundPlaying(gun_));
    kit_->StopSound(gun_);
    EXPECT_FALSE(kit_->SoundPlaying(gun_));
}

TEST_F(SoundTest, StopAndResumeFromWhereItWas) {
    kit_->PlaySound(gun_, kit::Play::Normal);
    Step(*kit_, 3);  // 50 ms in
    kit_->StopSound(gun_);
    // The pause is about 167 ms, longer than the whole sound, so a position that kept moving while
    // stopped would leave nothing to resume.
    Step(*kit_, 10);
    EXPECT_FALSE(kit_->SoundPlaying(gun_));
    // The last argument asks to go on from the kept position instead of the start. After a restart
    // the three steps below would reach only 50 ms and the final check would still find it
    // playing.
    kit_->PlaySound(gun_, kit::Play::Normal, false);
    Step(*kit_, 2);  // 83 ms in
    EXPECT_TRUE(kit_->SoundPlaying(gun_));
    Step(*kit_);     // 100 ms in
    EXPECT_FALSE(kit_->SoundPlaying(gun_));
}

TEST_F(SoundTest, DuplicateIsIndependent) {
    // Set before the duplication to show that the copy takes over the current volume; the later
    // change to 10 then shows that the two are separate.
    kit_->SetSoundVolume(gun_, 90);
    kit_->PlaySound(gun_, kit::Play::Loop);
    const int copy = kit_->DuplicateSound(gun_);
    ASSERT_NE(copy, kit::kInvalid);
    ASSERT_NE(copy, gun_);
    EXPECT_FALSE(kit_->SoundPlaying(copy)) << "starts stopped";
    EXPECT_EQ(Info(copy).lengthMs, 100);
    EXPECT_EQ(Info(copy).volume, 90);

    kit_->PlaySound(copy, kit::Play::Normal);
    // The copy has just begun and no time passes before the original is stopped and deleted, so
    // the copy's full 100 ms are the six steps that follow.
    kit_->StopSound(gun_);
    EXPECT_TRUE(kit_->SoundPlaying(copy));
    kit_->SetSoundVolume(copy, 10);
    EXPECT_EQ(Info(gun_).volume, 90);
    kit_->DeleteSound(gun_);
    Step(*kit_, 3);
    EXPECT_TRUE(kit_->SoundPlaying(copy)) << "deleting the original leaves the copy";
    Step(*kit_, 3);
    EXPECT_FALSE(kit_->SoundPlaying(copy));
}

TEST_F(SoundTest, SettingsAreKeptAndClamped) {
    struct Case {
        int given, kept;
    };
    // Volumes are held to 0 to 255: -20 becomes 0 and 400 becomes 255, while both ends pass
    // unchanged.
    for (const Case& c : {Case{128, 128}, Case{-20, 0}, Case{400, 255}, Case{0, 0}, Case{255, 255}}) {
        kit_->SetSoundVolume(gun_, c.given);
        EXPECT_EQ(Info(gun_).volume, c.kept) << c.given;
    }
    kit_->SetSoundPosition(gun_, 1.5f, -2.0f, 300.0f);
    kit_->SetSoundRadius(gun_, 450.0f);
    EXPECT_EQ(Info(gun_).x, 1.5f);
    EXPECT_EQ(Info(gun_).y, -2.0f);
    EXPECT_EQ(Info(gun_).z, 300.0f);
    EXPECT_EQ(Info(gun_).radius, 450.0f);
    kit_->SetListener(1, 2, 3, 0, 0, -1);
    kit_->SetListenerVelocity(4, 5, 6);
    const auto& l = Backend().listener;
    EXPECT_EQ(l.x, 1);
    EXPECT_EQ(l.z, 3);
    EXPECT_EQ(l.frontZ, -1);
    EXPECT_EQ(l.velY, 5);
}

TEST_F(SoundTest, BadHandlesAreQuietNoOps) {
    // One invalid marker, one number far beyond the handles in use and one negative number, so
    // both ends of a range check are tried.
    for (int bad : {kit::kInvalid, 12345, -7}) {
        kit_->PlaySound(bad, kit::Play::Loop);
        kit_->StopSound(bad);
        kit_->SetSoundVolume(bad, 3);
        kit_->SetSoundPosition(bad, 1, 1, 1);
        kit_->SetSoundRadius(bad, 1);
        EXPECT_FALSE(kit_->SoundPlaying(bad));
        EXPECT_EQ(kit_->DuplicateSound(bad), kit::kInvalid);
        kit_->DeleteSound(bad);
    }
    // This handle was valid a moment ago, so a range check alone would not catch it.
    kit_->DeleteSound(gun_);
    kit_->PlaySound(gun_, kit::Play::Normal);
    EXPECT_FALSE(kit_->SoundPlaying(gun_)) << "a deleted sound stays silent";
}

}  // namespace
