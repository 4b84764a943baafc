// The Ogg demultiplexer and the Theora and Vorbis decoding behind MovieDecoder.
#include "kit/movie_decoder.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

struct MovieDecoder::State {
    ogg_sync_state sync{};
    ogg_page page{};
    ogg_stream_state video{}, sound{};
    bool videoStream = false, soundStream = false;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    vorbis_info soundInfo{};
    vorbis_comment soundComment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool dspReady = false;
    bool picture = false;  // a picture has been decoded since Open
    int badPackets = 0;

    State() {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
        vorbis_info_init(&soundInfo);
        vorbis_comment_init(&soundComment);
    }
    ~State() {
        if (decoder) th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        DropSound();
        vorbis_comment_clear(&soundComment);
        vorbis_info_clear(&soundInfo);
        if (videoStream) ogg_stream_clear(&video);
        ogg_sync_clear(&sync);
    }
    void DropSound() {
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            dspReady = false;
        }
        if (soundStream) {
            ogg_stream_clear(&sound);
            soundStream = false;
        }
    }
};

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::ReadPage() {
    for (;;) {
        const int got = ogg_sync_pageout(&s_->sync, &s_->page);
        if (got == 1) return true;
        if (got < 0) continue;  // bytes skipped up to the next page that checks out
        if (read_ >= bytes_.size()) return false;
        const std::size_t chunk = std::min<std::size_t>(16384, bytes_.size() - read_);
        char* buffer = ogg_sync_buffer(&s_->sync, static_cast<long>(chunk));
        if (!buffer) return false;
        std::memcpy(buffer, bytes_.data() + read_, chunk);
        if (ogg_sync_wrote(&s_->sync, static_cast<long>(chunk)) != 0) return false;
        read_ += chunk;
    }
}

// A page goes to the stream whose serial number it carries; pages of other streams are dropped.
bool MovieDecoder::FeedPage() {
    if (s_->videoStream && ogg_stream_pagein(&s_->video, &s_->page) == 0) return true;
    if (s_->soundStream && ogg_stream_pagein(&s_->sound, &s_->page) == 0) return true;
    return false;
}

bool MovieDecoder::Open(std::vector<std::uint8_t> bytes) {
    s_ = std::make_unique<State>();
    bytes_ = std::move(bytes);
    read_ = 0;
    width_ = height_ = 0;
    fpsNum_ = 0;
    fpsDen_ = 1;
    soundRate_ = 0;
    frames_ = 0;
    pictureEnded_ = true;
    sound_.clear();
    if (bytes_.empty() || bytes_.size() > kMaxFileBytes) return false;
    State& s = *s_;

    // The first pages open the streams; each stream's first packet says what it carries.
    int videoHeaders = 0, soundHeaders = 0;
    bool pending = false;  // s.page holds a page that belongs after the opening ones
    while (ReadPage()) {
        if (!ogg_page_bos(&s.page)) {
            pending = true;
            break;
        }
        ogg_stream_state test{};
        if (ogg_stream_init(&test, ogg_page_serialno(&s.page)) != 0) return false;
        ogg_packet packet{};
        if (ogg_stream_pagein(&test, &s.page) == 0 && ogg_stream_packetout(&test, &packet) == 1) {
            if (!s.videoStream && th_decode_headerin(&s.info, &s.comment, &s.setup, &packet) > 0) {
                s.video = test;
                s.videoStream = true;
                videoHeaders = 1;
                continue;
            }
            if (!s.soundStream && vorbis_synthesis_headerin(&s.soundInfo, &s.soundComment, &packet) == 0) {
                s.sound = test;
                s.soundStream = true;
                soundHeaders = 1;
                continue;
            }
        }
        ogg_stream_clear(&test);
    }
    if (!s.videoStream) return false;
    if (pending) FeedPage();

    // The remaining header packets: three for each stream. A broken sound header drops the sound only.
    for (;;) {
        ogg_packet packet{};
        while (videoHeaders < 3) {
            const int got = ogg_stream_packetout(&s.video, &packet);
            if (got == 0) break;
            if (got < 0 || th_decode_headerin(&s.info, &s.comment, &s.setup, &packet) <= 0) return false;
            ++videoHeaders;
        }
        while (s.soundStream && soundHeaders < 3) {
            const int got = ogg_stream_packetout(&s.sound, &packet);
            if (got == 0) break;
            if (got < 0 || vorbis_synthesis_headerin(&s.soundInfo, &s.soundComment, &packet) != 0) {
                s.DropSound();
                break;
            }
            ++soundHeaders;
        }
        if (videoHeaders >= 3 && (!s.soundStream || soundHeaders >= 3)) break;
        if (!ReadPage()) return false;
        FeedPage();
    }

    const th_info& i = s.info;
    const bool sizesSane = i.frame_width > 0 && i.frame_height > 0 && i.frame_width <= kMaxFrameSide &&
                           i.frame_height <= kMaxFrameSide && i.pic_width > 0 && i.pic_height > 0 &&
                           i.pic_width <= kMaxPictureWidth && i.pic_height <= kMaxPictureHeight &&
                           i.pic_x <= i.frame_width - i.pic_width && i.pic_y <= i.frame_height - i.pic_height;
    const std::uint64_t num = i.fps_numerator, den = i.fps_denominator;
    const bool rateSane = num > 0 && den > 0 && num >= den && num <= den * kMaxFramesPerSecond;
    const bool formatKnown = i.pixel_fmt == TH_PF_420 || i.pixel_fmt == TH_PF_422 || i.pixel_fmt == TH_PF_444;
    if (!sizesSane || !rateSane || !formatKnown) return false;
    s.decoder = th_decode_alloc(&s.info, s.setup);
    if (!s.decoder) return false;
    width_ = static_cast<int>(i.pic_width);
    height_ = static_cast<int>(i.pic_height);
    if (num > 0x7fffffffu || den > 0x7fffffffu) return false;
    fpsNum_ = static_cast<int>(num);
    fpsDen_ = static_cast<int>(den);

    if (s.soundStream) {
        const vorbis_info& v = s.soundInfo;
        const bool soundSane = v.channels >= 1 && v.channels <= kMaxSoundChannels && v.rate >= kMinSoundRate &&
                               v.rate <= kMaxSoundRate;
        if (soundSane && vorbis_synthesis_init(&s.dsp, &s.soundInfo) == 0) {
            if (vorbis_block_init(&s.dsp, &s.block) == 0) {
                s.dspReady = true;
                soundRate_ = static_cast<int>(v.rate);
            } else {
                vorbis_dsp_clear(&s.dsp);
            }
        }
        if (!s.dspReady) s.DropSound();
    }
    pictureEnded_ = false;
    DecodeSoundPackets();
    return true;
}

double MovieDecoder::FrameTimeMs(long long index) const {
    if (fpsNum_ <= 0) return 0.0;
    return static_cast<double>(index) * 1000.0 * fpsDen_ / fpsNum_;
}

void MovieDecoder::DecodeSoundPackets() {
    if (!s_ || !s_->dspReady) return;
    State& s = *s_;
    const std::size_t cap = static_cast<std::size_t>(kMaxPendingSoundSeconds) * soundRate_ * 2;
    const int channels = s.soundInfo.channels;
    for (;;) {
        ogg_packet packet{};
        const int got = ogg_stream_packetout(&s.sound, &packet);
        if (got == 0) break;
        if (got < 0) continue;  // a gap in the stream: go on after it
        if (vorbis_synthesis(&s.block, &packet) == 0) vorbis_synthesis_blockin(&s.dsp, &s.block);
        float** pcm = nullptr;
        int n = 0;
        while ((n = vorbis_synthesis_pcmout(&s.dsp, &pcm)) > 0) {
            for (int k = 0; k < n && sound_.size() < cap; ++k) {
                for (int side = 0; side < 2; ++side) {
                    float v = pcm[channels > 1 ? side : 0][k];
                    if (!(v == v)) v = 0.0f;  // NaN
                    v = std::clamp(v, -1.0f, 1.0f);
                    sound_.push_back(static_cast<std::int16_t>(std::lround(v * 32767.0f)));
                }
            }
            if (vorbis_synthesis_read(&s.dsp, n) != 0) break;
        }
    }
}

bool MovieDecoder::NextFrame(std::vector<std::uint32_t>& rgb, bool convert) {
    if (!s_ || pictureEnded_) return false;
    State& s = *s_;
    for (;;) {
        ogg_packet packet{};
        const int got = ogg_stream_packetout(&s.video, &packet);
        if (got == 1) {
            ogg_int64_t granule = 0;
            const int result = th_decode_packetin(s.decoder, &packet, &granule);
            if (result == 0 || result == TH_DUPFRAME) {
                s.badPackets = 0;
                s.picture = true;
                ++frames_;
                if (convert) ToRgb(rgb);
                return true;
            }
            if (++s.badPackets > kMaxBadPackets) break;
            continue;
        }
        if (got < 0) continue;
        if (!ReadPage()) break;
        FeedPage();
        DecodeSoundPackets();
    }
    pictureEnded_ = true;
    return false;
}

void MovieDecoder::CurrentFrame(std::vector<std::uint32_t>& rgb) const {
    if (s_ && s_->decoder && s_->picture) ToRgb(rgb);
}

int MovieDecoder::TakeSound(std::vector<std::int16_t>& out) {
    const int frames = static_cast<int>(sound_.size() / 2);
    out.insert(out.end(), sound_.begin(), sound_.end());
    sound_.clear();
    return frames;
}

void MovieDecoder::ReadSoundAhead(std::size_t frames) {
    if (!s_ || !s_->dspReady) return;
    const std::size_t cap = static_cast<std::size_t>(kMaxPendingSoundSeconds) * soundRate_;
    frames = std::min(frames, cap);
    while (sound_.size() / 2 < frames) {
        if (!ReadPage()) break;
        FeedPage();
        DecodeSoundPackets();
    }
}

void MovieDecoder::DrainSound() {
    if (!s_ || !s_->videoStream) return;
    for (;;) {
        ogg_packet packet{};
        while (ogg_stream_packetout(&s_->video, &packet) != 0) {
        }
        DecodeSoundPackets();
        if (!ReadPage()) break;
        FeedPage();
    }
    pictureEnded_ = true;
}

namespace {

inline std::uint32_t Channel(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Y'CbCr (studio range, BT.601) to RGB over the visible picture.
void MovieDecoder::ToRgb(std::vector<std::uint32_t>& rgb) const {
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(s_->decoder, planes) != 0) return;
    const th_info& i = s_->info;
    const int xShift = i.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = i.pixel_fmt == TH_PF_420 ? 1 : 0;
    rgb.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        const int fy = static_cast<int>(i.pic_y) + y;
        const unsigned char* lumaRow = planes[0].data + static_cast<std::ptrdiff_t>(fy) * planes[0].stride;
        const unsigned char* cbRow = planes[1].data + static_cast<std::ptrdiff_t>(fy >> yShift) * planes[1].stride;
        const unsigned char* crRow = planes[2].data + static_cast<std::ptrdiff_t>(fy >> yShift) * planes[2].stride;
        std::uint32_t* out = rgb.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            const int fx = static_cast<int>(i.pic_x) + x;
            const int c = 298 * (lumaRow[fx] - 16);
            const int d = cbRow[fx >> xShift] - 128;
            const int e = crRow[fx >> xShift] - 128;
            const int r = (c + 409 * e + 128) >> 8;
            const int g = (c - 100 * d - 208 * e + 128) >> 8;
            const int b = (c + 516 * d + 128) >> 8;
            out[x] = (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
        }
    }
}

}  // namespace kit
