// Sound through the SDL backend on OpenAL Soft's null device, which plays in real time.
#include <gtest/gtest.h>

#include "kit/sdl/audio.h"
#include "kit/sdl/sound_file.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

// <chrono> cannot be compiled to CP932 (its micro sign has no CP932 form): time with SDL.
Uint32 Now() { return SDL_GetTicks(); }

// Polls like the game's frames do until `done` or the time runs out. True when `done` came.
template <typename Done>
bool PollUntil(kit::Backend& backend, Uint32 limitMs, Done done) {
    // The unsigned difference stays right even if the tick counter wraps round during the wait.
    const Uint32 start = Now();
    while (Now() - start < limitMs) {
        // Updating comes before the check, since streams are refilled and ended sounds noticed
        // only while updates keep coming.
        backend.UpdateAudio(0);
        if (done()) return true;
        SDL_Delay(10);
    }
    // Running out of time is the wanted result for the looping and streaming tests: with `done` as
    // "no longer playing", false means the sound was heard playing at every poll.
    return false;
}

class SoundTest : public SdlBackendTest {};

TEST_F(SoundTest, ShortSoundPlaysAndEnds) {
    WriteTone("beep.wav", 0.1);
    int beep = backend->LoadSound("beep.wav", false, false);
    ASSERT_GE(beep, 0);
    EXPECT_FALSE(backend->SoundPlaying(beep));
    // The last argument chooses the starting point: true plays from the beginning, false goes on
    // from where the sound stopped.
    backend->PlaySound(beep, false, true);
    EXPECT_TRUE(backend->SoundPlaying(beep));
    EXPECT_TRUE(PollUntil(*backend, 3000, [&] { return !backend->SoundPlaying(beep); }));
    // It can be played again after it ended.
    backend->PlaySound(beep, false, false);
    EXPECT_TRUE(backend->SoundPlaying(beep));
}

TEST_F(SoundTest, LoopingSoundKeepsPlayingUntilStopped) {
    WriteTone("hum.wav", 0.1);
    int hum = backend->LoadSound("hum.wav", true, false);
    ASSERT_GE(hum, 0);
    backend->SetSoundPosition(hum, 10, 0, 0);
    backend->SetSoundRadius(hum, 500);
    backend->SetSoundVolume(hum, 128);
    backend->PlaySound(hum, true, true);
    // 500 ms is about five lengths of the 0.1 second tone, so a sound that did not loop would have
    // ended in that time.
    EXPECT_FALSE(PollUntil(*backend, 500, [&] { return !backend->SoundPlaying(hum); }));
    backend->StopSound(hum);
    EXPECT_FALSE(backend->SoundPlaying(hum));
}

TEST_F(SoundTest, StreamedMusicKeepsGoingPastItsQueueAndStops) {
    WriteTone("music.wav", 2.0, 2, 22050);
    int music = backend->LoadSound("music.wav", false, true);
    ASSERT_GE(music, 0);
    backend->PlaySound(music, false, true);
    // The queue holds about a second; still playing later means the refills work.
    EXPECT_FALSE(PollUntil(*backend, 1400, [&] { return !backend->SoundPlaying(music); }));
    backend->StopSound(music);
    EXPECT_FALSE(backend->SoundPlaying(music));
    // Resuming picks up where it stopped, so it ends well before a full replay would.
    backend->PlaySound(music, false, false);
    EXPECT_TRUE(backend->SoundPlaying(music));
    const Uint32 start = Now();
    EXPECT_TRUE(PollUntil(*backend, 3000, [&] { return !backend->SoundPlaying(music); }));
    // About 1.4 of the 2 seconds were played before the stop, so some 0.6 seconds remain. The
    // limit of 1800 ms leaves room for slow polling but is still below the 2000 ms of a replay
    // from the start.
    EXPECT_LT(Now() - start, 1800u);
}

TEST_F(SoundTest, StreamedSoundEndsAndLoopsWhenAsked) {
    WriteTone("jingle.wav", 0.4);
    int once = backend->LoadSound("jingle.wav", false, true);
    // The duplicate of a streamed sound plays on its own: it loops on while `once` runs to its
    // end.
    int loop = backend->DuplicateSound(once);
    ASSERT_GE(once, 0);
    ASSERT_GE(loop, 0);
    backend->PlaySound(once, false, true);
    backend->PlaySound(loop, true, true);
    EXPECT_TRUE(PollUntil(*backend, 3000, [&] { return !backend->SoundPlaying(once); }));
    EXPECT_TRUE(backend->SoundPlaying(loop));
    // Deleting a sound that is playing also stops it, and asking about the deleted handle
    // afterwards is allowed and gives false.
    backend->DeleteSound(loop);
    EXPECT_FALSE(backend->SoundPlaying(loop));
}

// The four paths are a missing file, a RIFF header followed by junk, a file of zero bytes and a
// well-formed WAV without a single frame. Each must fail at loading, streamed or not, rather than
// later when played.
TEST_F(SoundTest, UnreadableFilesGiveInvalid) {
    dir.Write("noise.wav", "RIFF....WAVEjunkjunkjunk");
    dir.Write("empty.ogg", "");
    WriteWav("silent.wav", 0, 1, 22050, [](int, int) { return std::int16_t{0}; });
    for (const char* path : {"missing.wav", "noise.wav", "empty.ogg", "silent.wav"}) {
        for (bool streamed : {false, true}) {
            EXPECT_EQ(backend->LoadSound(path, false, streamed), kit::kInvalid) << path << " " << streamed;
        }
    }
    EXPECT_EQ(backend->DuplicateSound(kit::kInvalid), kit::kInvalid);
    // Handles that were never given out, too large or negative, are ignored by play and stop and
    // count as not playing.
    backend->PlaySound(12345, false, true);
    backend->StopSound(-7);
    EXPECT_FALSE(backend->SoundPlaying(12345));
}

TEST(SoundFileTest, PositionedSoundsAreDownmixedToMono) {
    TempDir dir;
    WriteWav("lr.wav", 100, 2, 8000, [](int, int c) { return static_cast<std::int16_t>(c == 0 ? 1000 : 3000); });
    kit::SoundFile file;
    // True asks for one channel. Each stereo frame becomes the mean of its two samples: (1000 +
    // 3000) / 2 = 2000.
    ASSERT_TRUE(file.Open("lr.wav", true));
    EXPECT_EQ(file.Channels(), 1);
    EXPECT_EQ(file.Rate(), 8000);
    EXPECT_EQ(file.Frames(), 100);
    std::vector<std::int16_t> pcm;
    // Read counts in frames and returns what is left when asked for more, here 100 of 1000. At the
    // end of the file it returns 0.
    ASSERT_EQ(file.Read(pcm, 1000), 100u);
    ASSERT_EQ(pcm.size(), 100u);
    EXPECT_EQ(pcm[0], 2000);
    EXPECT_EQ(pcm[99], 2000);
    EXPECT_EQ(file.Read(pcm, 1000), 0u);
    ASSERT_TRUE(file.Rewind());
    ASSERT_TRUE(file.Open("lr.wav", false));
    // Ten stereo frames are 20 samples, left and right in turn. They replace what the vector held
    // before.
    ASSERT_EQ(file.Read(pcm, 10), 10u);
    EXPECT_EQ(file.Channels(), 2);
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000,
                                              1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000}));
}

// Works on the audio system directly instead of through the backend, because the tests look at its
// buffers and at the number of sources in its pool.
class AudioPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before Init opens the device. The final 0 keeps a value already present in
        // the environment, so another driver can be chosen from outside.
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(audio.Init(30.0f)) << "no OpenAL device (is ALSOFT_DRIVERS=null honoured?)";
    }
    TempDir dir;
    kit::AudioSystem audio;
};

TEST_F(AudioPoolTest, DuplicatesShareTheDecodedBuffer) {
    WriteTone("gun.wav", 0.5);
    int gun = audio.Load("gun.wav", true, false);
    int again = audio.Duplicate(gun);
    ASSERT_GE(again, 0);
    EXPECT_NE(again, gun);
    EXPECT_NE(audio.BufferOf(gun), 0u);
    EXPECT_EQ(audio.BufferOf(again), audio.BufferOf(gun));
    // Loading the same file a second time decodes it into a new buffer; only Duplicate shares one.
    int separate = audio.Load("gun.wav", true, false);
    EXPECT_NE(audio.BufferOf(separate), audio.BufferOf(gun));
    // The duplicate keeps the samples after the original goes.
    audio.Delete(gun);
    audio.Play(again, false, true);
    EXPECT_TRUE(audio.Playing(again));
}

TEST_F(AudioPoolTest, ManyHandlesShareABoundedPoolOfSources) {
    // Two seconds is long enough that a sound found silent below lost its source to another sound
    // rather than reaching its end.
    WriteTone("splash.wav", 2.0);
    int first = audio.Load("splash.wav", true, false);
    std::vector<int> handles{first};
    for (int i = 1; i < 500; ++i) handles.push_back(audio.Duplicate(first));
    for (int h : handles) ASSERT_GE(h, 0);
    EXPECT_EQ(audio.SourcePoolSize(), 0);  // loading takes no sources

    int engine = audio.Duplicate(first);
    // Started first and looping, so it is the oldest sound in the pool. It shows that age alone
    // does not cost a sound its source.
    audio.Play(engine, true, true);
    for (int i = 0; i < 300; ++i) audio.Play(handles[i], false, true);
    EXPECT_LE(audio.SourcePoolSize(), kit::AudioSystem::kMaxSources);
    EXPECT_TRUE(audio.Playing(handles[299]));
    EXPECT_TRUE(audio.Playing(engine)) << "a looping sound was stolen";
    EXPECT_FALSE(audio.Playing(handles[0])) << "the oldest sound should have given up its source";
    int playing = 0;
    for (int i = 0; i < 300; ++i) playing += audio.Playing(handles[i]) ? 1 : 0;
    // Every source in the full pool is busy: one with the engine and the rest with the newest of
    // the 300 sounds.
    EXPECT_EQ(playing, audio.SourcePoolSize() - 1);
}

TEST_F(AudioPoolTest, FinishedSoundsGiveTheirSourcesBack) {
    WriteTone("tick.wav", 0.05);
    int tick = audio.Load("tick.wav", false, false);
    std::vector<int> handles;
    for (int i = 0; i < 20; ++i) {
        handles.push_back(audio.Duplicate(tick));
        audio.Play(handles.back(), false, true);
    }
    EXPECT_EQ(audio.SourcesInUse(), 20);
    const Uint32 start = Now();
    // Sources come back in Update, not at the moment a sound ends, so the loop has to keep calling
    // it.
    while (audio.SourcesInUse() > 0 && Now() - start < 3000) {
        audio.Update();
        SDL_Delay(10);
    }
    EXPECT_EQ(audio.SourcesInUse(), 0);
    EXPECT_EQ(audio.SourcePoolSize(), 20);  // kept for the next sounds, not grown further
    audio.Play(tick, false, true);
    EXPECT_EQ(audio.SourcePoolSize(), 20);
}

// Without Init, files are still read and handles given out, and a missing file still gives -1.
// Callers can thus run the same code with or without a sound device.
TEST(AudioOff, SoundsLoadButNothingPlays) {
    TempDir dir;
    WriteTone("beep.wav", 0.1);
    kit::AudioSystem audio;  // never given a device
    int beep = audio.Load("beep.wav", false, false);
    int music = audio.Load("beep.wav", false, true);
    EXPECT_GE(beep, 0);
    EXPECT_GE(music, 0);
    EXPECT_EQ(audio.Load("missing.wav", false, false), -1);
    audio.Play(beep, true, true);
    audio.Play(music, false, true);
    audio.Update();
    EXPECT_FALSE(audio.Playing(beep));
    EXPECT_FALSE(audio.Playing(music));
    EXPECT_GE(audio.Duplicate(music), 0);
}

}  // namespace
}  // namespace zvtest
