// Sound output of the SDL kit with OpenAL Soft: sound handles with their own settings over shared
// decoded buffers, streamed music, and a bounded pool of sources lent to the sounds that play.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "kit/sdl/sound_file.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace kit {

class AudioSystem {
public:
    static constexpr int kMaxSources = 240;
    static constexpr int kStreamBuffers = 4;

    AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem();

    // Opens the default device. False when there is none: sounds still load, but nothing plays.
    bool Init(float soundUnit);
    // Opens OpenAL Soft's loopback device instead of a sound card: nothing reaches the speakers and
    // RenderLoopback mixes what plays into 16-bit stereo at `rate` per second. 0 ok; -1 the library
    // lacks ALC_SOFT_loopback; -2 the device or that format cannot be set up.
    int InitLoopback(float soundUnit, int rate);
    // Mixes the next `frames` stereo frames (left, right, left, ...) into `out`, which holds
    // 2 x frames values. False without a loopback device.
    bool RenderLoopback(std::int16_t* out, int frames);
    void Shutdown();  // safe twice
    bool DeviceOpen() const { return context_ != nullptr; }

    int Load(const std::string& diskPath, bool positional, bool streamed);
    int Duplicate(int sound);
    void Delete(int sound);
    void Play(int sound, bool loop, bool fromStart);
    void Stop(int sound);
    bool Playing(int sound);
    void SetVolume(int sound, int volume);
    void SetPosition(int sound, float x, float y, float z);
    void SetRadius(int sound, float radius);
    void SetListener(float x, float y, float z, float fx, float fy, float fz);
    void SetListenerVelocity(float x, float y, float z);
    void Update();  // refills streams and takes back sources of finished sounds

    // Raw queues of 16-bit stereo sound (movie sound), each with its own source outside the pool.
    int OpenQueue(int rate);  // -1 without a device
    void Queue(int queue, const std::int16_t* stereo, int frames);
    long long QueuePlayed(int queue);  // sample frames heard; -1 for a bad handle
    void CloseQueue(int queue);

    // For checks: the OpenAL buffer a sound plays (0 for streams or without a device), and the pool.
    unsigned BufferOf(int sound) const;
    int SourcePoolSize() const { return static_cast<int>(slots_.size()); }
    int SourcesInUse() const;

private:
    struct Clip;
    struct Stream;
    struct Sound {
        bool live = false;
        std::shared_ptr<Clip> clip;
        std::unique_ptr<Stream> stream;
        std::string path;
        bool positional = false, streamed = false, loop = false;
        int volume = 255;
        float pos[3] = {0, 0, 0};
        float radius = 1000.0f;
        int slot = -1;
        std::int64_t resumeFrame = -1;
    };
    struct Slot {
        unsigned source = 0;
        int owner = -1;
        std::uint64_t serial = 0;
    };

    bool Setup(float soundUnit, const int* attributes);
    Sound* Get(int sound);
    int NewHandle();
    bool MakeStream(Sound& s);
    int Acquire(int sound);
    void Release(int slot);
    bool Finished(int slot);  // stopped for good (not a stream waiting for data)
    void ApplyParams(Sound& s);
    void Start(int sound, std::int64_t frame);
    std::int64_t Position(const Sound& s);
    void FillStream(Sound& s, unsigned source);
    bool QueueOne(Sound& s, unsigned buffer);

    struct RawQueue {
        bool live = false;
        unsigned source = 0;
        int rate = 0;
        std::deque<std::pair<unsigned, int>> buffers;  // queued buffers and their frames, oldest first
        long long played = 0;                          // frames of buffers already taken back
    };
    RawQueue* GetQueue(int queue);
    void Reclaim(RawQueue& q);

    std::vector<RawQueue> queues_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    void (*render_)(ALCdevice*, void*, int) = nullptr;  // alcRenderSamplesSOFT of a loopback device
    std::vector<Sound> sounds_;
    std::vector<Slot> slots_;
    std::uint64_t serial_ = 0;
    bool poolExhausted_ = false;
};

}  // namespace kit
