// Sound output of the SDL kit with OpenAL Soft.
#include "kit/sdl/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>

namespace kit {

namespace {
// Plays sounds through a limited pool of OpenAL sources, which sounds hold only while they play.
// Load and Duplicate make handles into sounds_; Start gets a slot from Acquire, which may take it
// from another sound, and gives its source either a whole shared buffer or a stream's first
// pieces. A sound's slot and a slot's owner point at each other and must change together, as in
// Acquire and Release. Update has to run regularly to refill streams and hand back finished slots.
// Raw queues own sources outside the pool. Without a context, files are still checked on loading
// but nothing plays.
constexpr std::int64_t kMaxWholeFrames = 48000LL * 60 * 8;  // longer sounds must be streamed

// The game's world is left-handed (x right, y up, z ahead), OpenAL's right-handed: every point and
// direction handed to OpenAL has its z turned round, or left and right would be swapped.
constexpr float ToAl(float z) { return -z; }

ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }
}  // namespace

// Decoded samples shared by a sound and its duplicates.
struct AudioSystem::Clip {
    ALuint buffer = 0;
    // Runs when the last sound sharing the clip lets go. OpenAL refuses to delete a buffer still
    // attached to a source, so the source must be released first.
    ~Clip() {
        if (buffer) alDeleteBuffers(1, &buffer);
    }
};

// A streamed sound's open file and its own queue of buffers.
struct AudioSystem::Stream {
    SoundFile file;
    ALuint buffers[kStreamBuffers] = {};
    std::deque<std::int64_t> queued;  // frames in each queued buffer, oldest first
    std::int64_t baseFrame = 0;       // file frame at which the oldest queued buffer starts
    std::int64_t readFrame = 0;       // file frame the next read starts at
    bool ended = false;               // the file ran out and nothing loops
    std::vector<std::int16_t> pcm;
    ~Stream() {
        // A first id of 0 means no buffers were made, as when the stream was opened without a
        // context.
        if (buffers[0]) alDeleteBuffers(kStreamBuffers, buffers);
    }
};

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() { Shutdown(); }

bool AudioSystem::Init(float soundUnit) {
    if (context_) return true;
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        std::fprintf(stderr, "kit: no sound device; the game runs silent\n");
        return false;
    }
    if (!Setup(soundUnit, nullptr)) {
        std::fprintf(stderr, "kit: the sound device cannot be used; the game runs silent\n");
        return false;
    }
    return true;
}

// Returns 0 when ready, -1 when this OpenAL has no loopback support, and -2 when a context already
// exists or the device, format or context fails.
int AudioSystem::InitLoopback(float soundUnit, int rate) {
    if (context_) return -2;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return -1;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return -1;
    device_ = open(nullptr);
    if (!device_) return -2;
    if (!supported(device_, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(device_);
        device_ = nullptr;
        return -2;
    }
    // Plain stereo panning: no head-related filters, so left and right are what the position says.
    const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                              ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    if (!Setup(soundUnit, attributes)) return -2;
    // Set only after Setup succeeds, so RenderLoopback refuses to run until the context is
    // current.
    render_ = reinterpret_cast<void (*)(ALCdevice*, void*, int)>(render);
    return 0;
}

bool AudioSystem::RenderLoopback(std::int16_t* out, int frames) {
    if (!render_ || !device_ || !out || frames <= 0) return false;
    render_(device_, out, frames);
    return true;
}

// The context on the opened device_; on failure the device is closed again.
bool AudioSystem::Setup(float soundUnit, const int* attributes) {
    context_ = alcCreateContext(device_, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        // The context may exist and still fail to become current, so it is destroyed before its
        // device is closed.
        if (context_) alcDestroyContext(context_);
        alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
        return false;
    }
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    // Given in world units per second: a soundUnit of 100 makes it 34330. Zero or a negative unit
    // counts as 1.
    alSpeedOfSound(343.3f * (soundUnit > 0.0f ? soundUnit : 1.0f));
    SetListener(0, 0, 0, 0, 0, 1);
    return true;
}

// The order matters: sources go before the buffers they use, buffers before the context, and the
// context before the device. Release also reads sounds_, so the slots are emptied before that list
// is.
void AudioSystem::Shutdown() {
    for (std::size_t i = 0; i < queues_.size(); ++i) CloseQueue(static_cast<int>(i));
    queues_.clear();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].owner >= 0) Release(static_cast<int>(i));
        alDeleteSources(1, &slots_[i].source);
    }
    slots_.clear();
    sounds_.clear();  // frees the buffers while the context lives
    // Another device may allow more sources, so the limit is found afresh after the next Init.
    poolExhausted_ = false;
    if (context_) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
    render_ = nullptr;
}

// The pointer is lost when NewHandle grows sounds_, so don't keep it across that call.
AudioSystem::Sound* AudioSystem::Get(int sound) {
    if (sound < 0 || sound >= static_cast<int>(sounds_.size()) || !sounds_[sound].live) return nullptr;
    return &sounds_[sound];
}

// The first dead entry is used again, so a deleted sound's number can come back for a new one. The
// entry stays dead until the caller moves a live sound into it.
int AudioSystem::NewHandle() {
    for (std::size_t i = 0; i < sounds_.size(); ++i) {
        if (!sounds_[i].live) return static_cast<int>(i);
    }
    sounds_.emplace_back();
    return static_cast<int>(sounds_.size() - 1);
}

bool AudioSystem::MakeStream(Sound& s) {
    auto stream = std::make_unique<Stream>();
    if (!stream->file.Open(s.path, s.positional)) return false;
    if (context_) {
        // Clears any older error, so that the check below speaks only of alGenBuffers.
        alGetError();
        alGenBuffers(kStreamBuffers, stream->buffers);
        if (alGetError() != AL_NO_ERROR) {
            // Tells the destructor that there are no buffers to delete.
            stream->buffers[0] = 0;
            return false;
        }
    }
    s.stream = std::move(stream);
    return true;
}

// The handle is taken last, so a failed load returns -1 and leaves sounds_ as it was; the local
// Sound frees whatever it had made.
int AudioSystem::Load(const std::string& diskPath, bool positional, bool streamed) {
    Sound s;
    s.path = diskPath;
    s.positional = positional;
    s.streamed = streamed;
    if (streamed) {
        if (!MakeStream(s)) return -1;
    } else {
        s.clip = std::make_shared<Clip>();
        if (context_) {
            std::vector<std::int16_t> pcm;
            int channels = 0, rate = 0;
            if (!DecodeWhole(diskPath, positional, pcm, channels, rate, kMaxWholeFrames)) return -1;
            alGetError();
            alGenBuffers(1, &s.clip->buffer);
            alBufferData(s.clip->buffer, FormatOf(channels), pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), rate);
            if (alGetError() != AL_NO_ERROR) {
                std::fprintf(stderr, "kit: sound %s cannot be buffered\n", diskPath.c_str());
                return -1;
            }
        } else {
            SoundFile probe;  // silent: only check that the file is a sound
            if (!probe.Open(diskPath, positional)) return -1;
        }
    }
    s.live = true;
    int handle = NewHandle();
    sounds_[handle] = std::move(s);
    return handle;
}

int AudioSystem::Duplicate(int sound) {
    Sound* src = Get(sound);
    if (!src) return -1;
    Sound s;
    s.clip = src->clip;
    s.path = src->path;
    s.positional = src->positional;
    s.streamed = src->streamed;
    s.volume = src->volume;
    std::copy(src->pos, src->pos + 3, s.pos);
    s.radius = src->radius;
    // A stream has its own file position and buffer queue, so the copy opens the file again, while
    // a whole clip is simply shared. The copy starts without the source's loop flag or resume
    // point.
    if (s.streamed && !MakeStream(s)) return -1;
    s.live = true;
    int handle = NewHandle();  // may move sounds_: src is not used past here
    sounds_[handle] = std::move(s);
    return handle;
}

void AudioSystem::Delete(int sound) {
    Sound* s = Get(sound);
    if (!s) return;
    // Must come before the reset, which may free the clip and forgets which slot was held.
    if (s->slot >= 0) Release(s->slot);
    *s = Sound{};
}

int AudioSystem::SourcesInUse() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.owner >= 0; }));
}

unsigned AudioSystem::BufferOf(int sound) const {
    if (sound < 0 || sound >= static_cast<int>(sounds_.size()) || !sounds_[sound].live) return 0;
    const Sound& s = sounds_[sound];
    // Streamed sounds have no clip and give 0, as a bad handle does.
    return s.clip ? s.clip->buffer : 0;
}

// The slot must have an owner, since its number indexes sounds_. A source that has never been
// started counts as finished too.
bool AudioSystem::Finished(int slot) {
    const Slot& sl = slots_[slot];
    ALint state = AL_STOPPED;
    alGetSourcei(sl.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return false;
    const Sound& s = sounds_[sl.owner];
    // A stream that ran dry before its refill is not finished while it has more to give.
    return !(s.stream && !s.stream->ended);
}

// Stopping first lets the buffer be set to 0, which also empties a stream's queue on the source;
// our list of queued pieces is cleared to match. The resume point is left to the caller, so Stop
// must read the position before calling this.
void AudioSystem::Release(int slot) {
    Slot& sl = slots_[slot];
    alSourceStop(sl.source);
    alSourcei(sl.source, AL_BUFFER, 0);
    if (sl.owner >= 0) {
        Sound& s = sounds_[sl.owner];
        s.slot = -1;
        if (s.stream) s.stream->queued.clear();
    }
    sl.owner = -1;
}

// Tries a free slot, then a new source, then a finished one, then the oldest that does not loop.
// With serials 7 (looping), 9 and 8 all playing, the slot with 8 is taken. If every sound loops,
// it returns -1 and Start plays nothing.
int AudioSystem::Acquire(int sound) {
    int chosen = -1;
    for (std::size_t i = 0; i < slots_.size() && chosen < 0; ++i) {
        if (slots_[i].owner < 0) chosen = static_cast<int>(i);
    }
    if (chosen < 0 && !poolExhausted_ && static_cast<int>(slots_.size()) < kMaxSources) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            slots_.push_back(Slot{source, -1, 0});
            chosen = static_cast<int>(slots_.size() - 1);
        } else {
            poolExhausted_ = true;  // the device allows fewer sources than we would like
        }
    }
    if (chosen < 0) {
        // Take back finished ones first, else steal the oldest sound that does not loop.
        for (std::size_t i = 0; i < slots_.size() && chosen < 0; ++i) {
            if (Finished(static_cast<int>(i))) chosen = static_cast<int>(i);
        }
        std::uint64_t oldest = UINT64_MAX;
        for (std::size_t i = 0; i < slots_.size() && chosen < 0; ++i) {
            const Slot& sl = slots_[i];
            // The owner is valid here: the first loop found no free slot.
            if (!sounds_[sl.owner].loop && sl.serial < oldest) oldest = sl.serial;
        }
        for (std::size_t i = 0; i < slots_.size() && chosen < 0 && oldest != UINT64_MAX; ++i) {
            if (slots_[i].serial == oldest) chosen = static_cast<int>(i);
        }
        if (chosen < 0) return -1;
        // A sound that loses its slot begins at frame 0 when next played.
        sounds_[slots_[chosen].owner].resumeFrame = -1;
        Release(chosen);
    }
    slots_[chosen].owner = sound;
    slots_[chosen].serial = ++serial_;
    sounds_[sound].slot = chosen;
    return chosen;
}

// Does nothing while the sound has no slot; Start calls it again, so settings changed in silence
// take effect on the next play.
void AudioSystem::ApplyParams(Sound& s) {
    if (s.slot < 0) return;
    ALuint src = slots_[s.slot].source;
    alSourcef(src, AL_GAIN, static_cast<float>(s.volume) / 255.0f);
    if (s.positional) {
        alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(src, AL_POSITION, s.pos[0], s.pos[1], ToAl(s.pos[2]));
        alSourcef(src, AL_REFERENCE_DISTANCE, 1.0f);
        // The gain falls in a straight line from 1 at distance 1 to 0 at the radius: with a radius
        // of 101, a sound 51 away plays at half gain.
        alSourcef(src, AL_MAX_DISTANCE, std::max(s.radius, 1.0f));
        alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // Placed on the listener with no rolloff, so moving the listener does not change it.
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // A stream loops by rewinding its file in QueueOne. Looping on the source would repeat the
    // queued pieces and never give them back for refilling.
    alSourcei(src, AL_LOOPING, (s.loop && !s.stream) ? AL_TRUE : AL_FALSE);
}

// Fills one buffer that is not on the source and queues it. False means the stream has ended and
// the buffer stays idle until the next Start.
bool AudioSystem::QueueOne(Sound& s, unsigned buffer) {
    Stream& st = *s.stream;
    if (st.ended) return false;
    // About a quarter of a second, at least 256 frames: 11025 frames at 44100 Hz.
    const std::size_t piece = static_cast<std::size_t>(std::max(st.file.Rate() / 4, 256));
    std::size_t got = st.file.Read(st.pcm, piece);
    // Tried once only, so a file that gives nothing even after rewinding ends the stream instead
    // of hanging here.
    if (got == 0 && s.loop && st.file.Rewind()) {
        st.readFrame = 0;
        got = st.file.Read(st.pcm, piece);
    }
    if (got == 0) {
        st.ended = true;
        return false;
    }
    // With nothing queued, the source's offset will count from this piece.
    if (st.queued.empty()) st.baseFrame = st.readFrame;
    st.readFrame += static_cast<std::int64_t>(got);
    alBufferData(buffer, FormatOf(st.file.Channels()), st.pcm.data(),
                 static_cast<ALsizei>(st.pcm.size() * sizeof(std::int16_t)), st.file.Rate());
    ALuint b = buffer;
    alSourceQueueBuffers(slots_[s.slot].source, 1, &b);
    st.queued.push_back(static_cast<std::int64_t>(got));
    return true;
}

void AudioSystem::FillStream(Sound& s, unsigned source) {
    Stream& st = *s.stream;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        if (!st.queued.empty()) {
            // The modulo follows a loop past the end: a last piece of 775 frames starting at 99225
            // in a file of 100000 moves the base to 0. The max avoids dividing by zero when the
            // length is 0.
            st.baseFrame = (st.baseFrame + st.queued.front()) % std::max<std::int64_t>(st.file.Frames(), 1);
            st.queued.pop_front();
        }
        QueueOne(s, b);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A source stops once it has played all it had, and queuing more does not restart it.
    if (state != AL_PLAYING && !st.queued.empty()) alSourcePlay(source);  // ran dry: carry on
}

void AudioSystem::Start(int sound, std::int64_t frame) {
    if (Acquire(sound) < 0) return;
    Sound& s = sounds_[sound];
    ALuint src = slots_[s.slot].source;
    ApplyParams(s);
    if (s.stream) {
        Stream& st = *s.stream;
        st.ended = false;
        st.queued.clear();
        st.file.Seek(frame);
        // Kept within the file, so that the reported position starts from a frame it has.
        st.readFrame = std::clamp<std::int64_t>(frame, 0, st.file.Frames());
        st.baseFrame = st.readFrame;
        for (ALuint b : st.buffers) QueueOne(s, b);
        // Nothing could be read, so the slot goes back at once.
        if (st.queued.empty()) {
            Release(s.slot);
            return;
        }
    } else {
        alSourcei(src, AL_BUFFER, static_cast<ALint>(s.clip->buffer));
        // The offset applies to the attached buffer, so it is set after AL_BUFFER.
        if (frame > 0) alSourcei(src, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    }
    alSourcePlay(src);
}

std::int64_t AudioSystem::Position(const Sound& s) {
    if (s.slot < 0) return -1;
    ALint offset = 0;
    alGetSourcei(slots_[s.slot].source, AL_SAMPLE_OFFSET, &offset);
    if (!s.stream) return offset;
    // The offset counts from the oldest queued piece and can run over the loop point: base 99225
    // plus offset 1000 in a file of 100000 is frame 225.
    return (s.stream->baseFrame + offset) % std::max<std::int64_t>(s.stream->file.Frames(), 1);
}

// Without fromStart, a playing sound carries on and a stopped one resumes where Stop left it;
// otherwise it begins at frame 0. The resume point is used up either way once there is a context.
void AudioSystem::Play(int sound, bool loop, bool fromStart) {
    Sound* s = Get(sound);
    if (!s) return;
    s->loop = loop;
    if (!context_) return;
    if (s->slot >= 0) {
        if (!fromStart && !Finished(s->slot)) {
            ApplyParams(*s);  // already playing: only the loop flag may have changed
            return;
        }
        Release(s->slot);
        s->resumeFrame = -1;
    }
    std::int64_t frame = (!fromStart && s->resumeFrame >= 0) ? s->resumeFrame : 0;
    s->resumeFrame = -1;
    Start(sound, frame);
}

void AudioSystem::Stop(int sound) {
    Sound* s = Get(sound);
    if (!s || s->slot < 0) return;
    // Read before Release, which clears the slot and the queue. A sound that had already run out
    // gets -1 and so starts over.
    s->resumeFrame = Finished(s->slot) ? -1 : Position(*s);
    Release(s->slot);
}

// Asking also tidies up: a finished sound gives its slot back here without waiting for Update.
bool AudioSystem::Playing(int sound) {
    Sound* s = Get(sound);
    if (!s || s->slot < 0) return false;
    if (!Finished(s->slot)) return true;
    s->resumeFrame = -1;
    Release(s->slot);
    return false;
}

void AudioSystem::SetVolume(int sound, int volume) {
    if (Sound* s = Get(sound)) {
        s->volume = std::clamp(volume, 0, 255);
        ApplyParams(*s);
    }
}

void AudioSystem::SetPosition(int sound, float x, float y, float z) {
    if (Sound* s = Get(sound)) {
        s->pos[0] = x;
        s->pos[1] = y;
        s->pos[2] = z;
        ApplyParams(*s);
    }
}

void AudioSystem::SetRadius(int sound, float radius) {
    if (Sound* s = Get(sound)) {
        // Never below 1, the reference distance at which the fading starts.
        s->radius = radius > 1.0f ? radius : 1.0f;
        ApplyParams(*s);
    }
}

void AudioSystem::SetListener(float x, float y, float z, float fx, float fy, float fz) {
    if (!context_) return;
    // The up vector needs no turning, as its z is 0.
    const ALfloat orientation[6] = {fx, fy, ToAl(fz), 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, x, y, ToAl(z));
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioSystem::SetListenerVelocity(float x, float y, float z) {
    if (context_) alListener3f(AL_VELOCITY, x, y, ToAl(z));
}

void AudioSystem::Update() {
    if (!context_) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& sl = slots_[i];
        if (sl.owner < 0) continue;
        Sound& s = sounds_[sl.owner];
        // Refilling comes first, so that a stream that ran dry is started again before Finished
        // looks at it.
        if (s.stream) FillStream(s, sl.source);
        if (Finished(static_cast<int>(i))) {
            s.resumeFrame = -1;
            Release(static_cast<int>(i));
        }
    }
}

// ---- raw queues ----

AudioSystem::RawQueue* AudioSystem::GetQueue(int queue) {
    if (queue < 0 || queue >= static_cast<int>(queues_.size()) || !queues_[queue].live) return nullptr;
    return &queues_[queue];
}

// The first closed entry is used again, and its source is made before any entry is touched, so a
// failure changes nothing in queues_.
int AudioSystem::OpenQueue(int rate) {
    if (!context_ || rate <= 0) return -1;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return -1;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_GAIN, 1.0f);
    std::size_t slot = 0;
    while (slot < queues_.size() && queues_[slot].live) ++slot;
    if (slot == queues_.size()) queues_.emplace_back();
    queues_[slot] = RawQueue{};
    queues_[slot].live = true;
    queues_[slot].source = source;
    queues_[slot].rate = rate;
    return static_cast<int>(slot);
}

// Takes back the buffers the source has finished with.
void AudioSystem::Reclaim(RawQueue& q) {
    ALint done = 0;
    alGetSourcei(q.source, AL_BUFFERS_PROCESSED, &done);
    // Our list is in the order the source plays, so its front is the buffer OpenAL hands back
    // next. Each one's frames are added to `played` before it is dropped.
    while (done-- > 0 && !q.buffers.empty()) {
        ALuint buffer = q.buffers.front().first;
        alSourceUnqueueBuffers(q.source, 1, &buffer);
        alDeleteBuffers(1, &buffer);
        q.played += q.buffers.front().second;
        q.buffers.pop_front();
    }
}

// alBufferData copies the samples, so the caller may reuse its array on return.
void AudioSystem::Queue(int queue, const std::int16_t* stereo, int frames) {
    RawQueue* q = GetQueue(queue);
    if (!q || !stereo || frames <= 0) return;
    Reclaim(*q);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;
    // Four bytes a frame, two channels of 16 bits: 480 frames are 1920 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, stereo, frames * 4, q->rate);
    alSourceQueueBuffers(q->source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    // Listed only once the source has taken it, which keeps both queues in step.
    q->buffers.emplace_back(buffer, frames);
    ALint state = 0;
    alGetSourcei(q->source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(q->source);  // the start, or after running dry
}

long long AudioSystem::QueuePlayed(int queue) {
    RawQueue* q = GetQueue(queue);
    if (!q) return -1;
    Reclaim(*q);
    ALint offset = 0;
    alGetSourcei(q->source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the oldest buffer still queued, so the two add up: 960 frames taken
    // back and an offset of 100 give 1060. After running dry the offset is 0 and the total holds
    // still.
    return q->played + std::max(0, offset);
}

void AudioSystem::CloseQueue(int queue) {
    RawQueue* q = GetQueue(queue);
    if (!q) return;
    alSourceStop(q->source);
    // Detaches the queued buffers, which could not be deleted while the source holds them.
    alSourcei(q->source, AL_BUFFER, 0);
    for (const auto& b : q->buffers) alDeleteBuffers(1, &b.first);
    alDeleteSources(1, &q->source);
    *q = RawQueue{};
}

}  // namespace kit
