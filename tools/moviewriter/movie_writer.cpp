// The Theora and Vorbis encoders and the Ogg pages behind movie::Writer.
#include "movie_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace movie {

// Holds the encoder and stream objects of one movie. Open creates it; Close, Fail or the end of
// the Writer frees it. The encoder pointer and the three flags record how far Open got, so the
// destructor can release a half-built state after any failure.
struct Writer::State {
    ogg_stream_state video{}, sound{};
    bool videoStream = false, soundStream = false;
    th_info info{};
    th_comment comment{};
    th_enc_ctx* encoder = nullptr;
    vorbis_info soundInfo{};
    vorbis_comment soundComment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool dspReady = false;
    // Y', Cb and Cr of the whole coded frame, kept from picture to picture so that the padding has
    // to be filled only once.
    std::vector<unsigned char> planes[3];

    State() {
        th_info_init(&info);
        th_comment_init(&comment);
        vorbis_info_init(&soundInfo);
        vorbis_comment_init(&soundComment);
    }
    ~State() {
        if (encoder) th_encode_free(encoder);
        th_comment_clear(&comment);
        th_info_clear(&info);
        // The block goes before the dsp state it was made from, and both go before soundInfo,
        // which the dsp state still refers to while it is being cleared.
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&soundComment);
        vorbis_info_clear(&soundInfo);
        if (videoStream) ogg_stream_clear(&video);
        if (soundStream) ogg_stream_clear(&sound);
    }
};

// Defined here and not in the header because unique_ptr needs the complete State to delete it.
Writer::Writer() = default;

// Only closes the file. A picture still held and sound still queued are not written; that takes
// Close.
Writer::~Writer() {
    if (file_) std::fclose(file_);
}

// Ends the movie and returns false, so callers can write "return Fail(...)". With file_ and s_
// empty, later AddFrame, AddSound and Close calls fail again and repeat this first error. What was
// already written stays on disk.
bool Writer::Fail(const std::string& why) {
    error_ = why;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    s_.reset();
    return false;
}

namespace {

// Ogg keeps a page's header and body in separate buffers; the page counts as written only when
// both went out in full.
bool WritePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), f) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), f) ==
               static_cast<std::size_t>(page.body_len);
}

}  // namespace

// Works in a fixed order: check the options, set up the Theora encoder, create the file, set up
// the streams, write the headers. Refused picture settings therefore return before fopen, which
// would empty a file already at that path.
bool Writer::Open(const std::string& path, const WriterOptions& options) {
    options_ = options;
    const WriterOptions& o = options_;
    if (o.width <= 0 || o.height <= 0 || o.width > 4096 || o.height > 4096 || o.fpsNumerator <= 0 ||
        o.fpsDenominator <= 0 || o.soundRate < 0)
        return Fail("bad picture size, rate or sound rate");
    s_ = std::make_unique<State>();
    State& s = *s_;
    th_info& i = s.info;
    // Theora codes whole 16-pixel blocks, so sizes are rounded up: 100 gives 115 & ~15 = 112,
    // while 96 stays 96. pic_width and pic_height keep the true size, which tells players what to
    // crop.
    i.frame_width = static_cast<ogg_uint32_t>((o.width + 15) & ~15);
    i.frame_height = static_cast<ogg_uint32_t>((o.height + 15) & ~15);
    i.pic_width = static_cast<ogg_uint32_t>(o.width);
    i.pic_height = static_cast<ogg_uint32_t>(o.height);
    i.pic_x = i.pic_y = 0;
    i.fps_numerator = static_cast<ogg_uint32_t>(o.fpsNumerator);
    i.fps_denominator = static_cast<ogg_uint32_t>(o.fpsDenominator);
    i.aspect_numerator = i.aspect_denominator = 1;
    i.colorspace = TH_CS_UNSPECIFIED;
    i.pixel_fmt = TH_PF_420;
    // A target bitrate of 0 makes the encoder work by the quality value instead.
    i.target_bitrate = 0;
    i.quality = std::clamp(o.quality, 0, 63);
    // Leaves 6 bits of the granule position to count pictures since the last key picture. That
    // allows a distance of at most 64, the upper limit keyframes is clamped to below.
    i.keyframe_granule_shift = 6;
    s.encoder = th_encode_alloc(&i);
    if (!s.encoder) return Fail("the Theora encoder refuses these settings");
    ogg_uint32_t keyframes = static_cast<ogg_uint32_t>(std::clamp(o.keyframeEvery, 1, 64));
    th_encode_ctl(s.encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyframes, sizeof(keyframes));
    const int cw = static_cast<int>(i.frame_width) / 2, ch = static_cast<int>(i.frame_height) / 2;
    // 16 is black in studio range and 128 is neutral chroma. Submit overwrites only the picture
    // area, so at width 100 the columns 100 to 111 stay black.
    s.planes[0].assign(i.frame_width * i.frame_height, 16);
    s.planes[1].assign(static_cast<std::size_t>(cw) * ch, 128);
    s.planes[2].assign(static_cast<std::size_t>(cw) * ch, 128);

    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return Fail("cannot create " + path);
    // The serial number tells the streams apart, so the sound stream needs a different one. Fixed
    // values keep the output the same for the same input.
    if (ogg_stream_init(&s.video, 0x5a560001) != 0) return Fail("ogg stream");
    s.videoStream = true;
    if (o.soundRate > 0) {
        if (vorbis_encode_init_vbr(&s.soundInfo, 2, o.soundRate, std::clamp(o.soundQuality, -0.1f, 1.0f)) != 0)
            return Fail("the Vorbis encoder refuses this sound rate");
        if (vorbis_analysis_init(&s.dsp, &s.soundInfo) != 0) return Fail("vorbis analysis");
        vorbis_block_init(&s.dsp, &s.block);
        // Set only after both the dsp state and the block exist, since the destructor clears the
        // two together. AddSound and FeedSound also take it as the sign that there is sound to
        // encode.
        s.dspReady = true;
        if (ogg_stream_init(&s.sound, 0x5a560002) != 0) return Fail("ogg stream");
        s.soundStream = true;
    }

    // The first page of each stream holds only its first header; the other headers follow.
    ogg_packet packet{};
    ogg_page page{};
    if (th_encode_flushheader(s.encoder, &s.comment, &packet) <= 0) return Fail("theora header");
    ogg_stream_packetin(&s.video, &packet);
    if (ogg_stream_pageout(&s.video, &page) != 1 || !WritePage(file_, page)) return Fail("write failed");
    ogg_packet soundHeaders[3]{};
    if (s.soundStream) {
        vorbis_analysis_headerout(&s.dsp, &s.soundComment, &soundHeaders[0], &soundHeaders[1], &soundHeaders[2]);
        ogg_stream_packetin(&s.sound, &soundHeaders[0]);
        // Ogg wants the first pages of all streams ahead of any other page, so this one goes out
        // before the remaining Theora headers.
        if (ogg_stream_pageout(&s.sound, &page) != 1 || !WritePage(file_, page)) return Fail("write failed");
        ogg_stream_packetin(&s.sound, &soundHeaders[1]);
        ogg_stream_packetin(&s.sound, &soundHeaders[2]);
    }
    // Must run until the encoder reports 0; only then are the headers complete and pictures
    // accepted.
    for (;;) {
        const int got = th_encode_flushheader(s.encoder, &s.comment, &packet);
        if (got < 0) return Fail("theora header");
        if (got == 0) break;
        ogg_stream_packetin(&s.video, &packet);
    }
    // Flush and not pageout, which would wait for a full page: the headers must be out so that the
    // first picture starts on a fresh page.
    while (ogg_stream_flush(&s.video, &page) > 0) {
        if (!WritePage(file_, page)) return Fail("write failed");
    }
    while (s.soundStream && ogg_stream_flush(&s.sound, &page) > 0) {
        if (!WritePage(file_, page)) return Fail("write failed");
    }
    return true;
}

// Encodes sound up to sample frame `upTo` (all of it, and the end mark, when `end`).
void Writer::FeedSound(long long upTo, bool end) {
    if (!s_ || !s_->dspReady) return;
    State& s = *s_;
    const long long have = static_cast<long long>(sound_.size() / 2);
    // upTo counts from the start of the movie, so what was fed before is taken off: with upTo
    // 2000, 1000 fed and 5000 queued, 1000 are taken. If the caller has supplied less, all of it
    // goes in, and later calls catch up.
    const long long take = end ? have : std::min(have, std::max(0LL, upTo - soundFed_));
    // The guard matters, because reporting 0 samples to Vorbis means the end of the sound.
    if (take > 0) {
        float** buffer = vorbis_analysis_buffer(&s.dsp, static_cast<int>(take));
        for (long long k = 0; k < take; ++k) {
            // Vorbis takes floats from -1 to 1: -32768 becomes -1.0 and 32767 just under 1.0.
            buffer[0][k] = sound_[2 * k] / 32768.0f;
            buffer[1][k] = sound_[2 * k + 1] / 32768.0f;
        }
        vorbis_analysis_wrote(&s.dsp, static_cast<int>(take));
        sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(take * 2));
        soundFed_ += take;
    }
    if (end) vorbis_analysis_wrote(&s.dsp, 0);
    // Encodes each block that is ready. The stream copies a packet when it is put in, so the same
    // packet variable can serve again.
    while (vorbis_analysis_blockout(&s.dsp, &s.block) == 1) {
        vorbis_analysis(&s.block, nullptr);
        vorbis_bitrate_addblock(&s.block);
        ogg_packet packet{};
        while (vorbis_bitrate_flushpacket(&s.dsp, &packet) == 1) ogg_stream_packetin(&s.sound, &packet);
    }
}

// Needs a live s_, which Submit and Close check or are given. Only Close passes true, to push out
// the last sound page even if it is not full.
bool Writer::WritePages(bool flush) {
    State& s = *s_;
    ogg_page page{};
    auto out = [&](ogg_stream_state& stream, bool whole) {
        // Pageout hands over a page only when enough data has gathered; flush hands over whatever
        // is there. Both return 0 when nothing is left.
        while ((whole ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0) {
            if (!WritePage(file_, page)) return false;
        }
        return true;
    };
    // Sound in full pages as they fill; every picture in a page of its own, so that a reader finds
    // each picture right after the sound that goes with it.
    if (s.soundStream && !out(s.sound, flush)) return false;
    return out(s.video, true);
}

namespace {

inline unsigned char Byte(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

}  // namespace

// Converts one picture, encodes it and writes it with its sound. s_ must exist, and rgb must hold
// width x height values. last puts the end mark on the picture's packet.
bool Writer::Submit(const std::vector<std::uint32_t>& rgb, bool last) {
    State& s = *s_;
    const int w = options_.width, h = options_.height;
    // Rows in the planes are as long as the coded frame, not the picture, so fw and cw are the
    // strides for all writes below.
    const int fw = static_cast<int>(s.info.frame_width), cw = fw / 2;
    // RGB to studio-range Y'CbCr (BT.601); chroma averaged over 2 x 2 pixels.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = rgb[static_cast<std::size_t>(y) * w + x];
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // White gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235; black gives 16.
            s.planes[0][static_cast<std::size_t>(y) * fw + x] = Byte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    // Rounded up so that an odd last row or column still gets its chroma: width 5 makes 3 columns.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        for (int x = 0; x < (w + 1) / 2; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // At an odd edge the last pixel stands in for the missing one: with width 5
                    // and x = 2, columns 4 and 5 both read column 4. So n is 4 for every block.
                    const int px = std::min(2 * x + dx, w - 1), py = std::min(2 * y + dy, h - 1);
                    const std::uint32_t p = rgb[static_cast<std::size_t>(py) * w + px];
                    r += (p >> 16) & 255;
                    g += (p >> 8) & 255;
                    b += p & 255;
                    ++n;
                }
            }
            r /= n;
            g /= n;
            b /= n;
            // The factors add up to 0, so greys give exactly 128. Pure red gives Cb (-9690 + 128)
            // >> 8 = -38, plus 128 is 90, and Cr 112 + 128 = 240.
            s.planes[1][static_cast<std::size_t>(y) * cw + x] = Byte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            s.planes[2][static_cast<std::size_t>(y) * cw + x] = Byte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; ++p) {
        buffer[p].width = p == 0 ? fw : cw;
        buffer[p].height = static_cast<int>(s.info.frame_height) / (p == 0 ? 1 : 2);
        buffer[p].stride = buffer[p].width;
        buffer[p].data = s.planes[p].data();
    }
    if (th_encode_ycbcr_in(s.encoder, buffer) != 0) return Fail("the Theora encoder refused a picture");
    ogg_packet packet{};
    while (th_encode_packetout(s.encoder, last ? 1 : 0, &packet) > 0) ogg_stream_packetin(&s.video, &packet);
    // Counted first, so the sound limit below reaches the end of this picture. It is worked out
    // from the total each time, so rounding does not pile up: at 24 pictures and 44100 samples a
    // second it is 1837, then 3675.
    ++submitted_;
    // Sound up to the end of this picture goes in beside it.
    const long long soundUpTo = submitted_ * options_.soundRate * options_.fpsDenominator / options_.fpsNumerator;
    FeedSound(soundUpTo, false);
    if (!WritePages(false)) return Fail("write failed");
    return true;
}

// Runs one picture behind: each call encodes the one before and keeps the new one. The end mark
// must go in with the last picture, and only Close knows which that is.
bool Writer::AddFrame(const std::uint32_t* rgb) {
    if (!s_ || !file_ || !rgb) return Fail(error_.empty() ? "not open" : error_);
    if (holding_ && !Submit(held_, false)) return false;
    // Copied, so the caller may reuse its buffer at once.
    held_.assign(rgb, rgb + static_cast<std::size_t>(options_.width) * options_.height);
    holding_ = true;
    return true;
}

// Only queues the sound; Submit and Close encode it. Sound should therefore be added before the
// pictures it belongs to are encoded, or it ends up behind them in the file.
bool Writer::AddSound(const std::int16_t* stereo, int frames) {
    if (!s_ || !file_) return Fail(error_.empty() ? "not open" : error_);
    // A movie without a sound stream accepts sound and drops it, so callers need not ask first.
    if (!stereo || frames <= 0 || !s_->dspReady) return true;
    sound_.insert(sound_.end(), stereo, stereo + static_cast<std::size_t>(frames) * 2);
    return true;
}

// The order counts: the held picture with its end mark, then the remaining sound with its own,
// then all pages. upTo is 0 in the sound call because end takes everything anyway.
bool Writer::Close() {
    if (!s_ || !file_) return Fail(error_.empty() ? "not open" : error_);
    if (holding_ && !Submit(held_, true)) return false;
    holding_ = false;
    FeedSound(0, true);
    if (!WritePages(true)) return Fail("write failed");
    // The result is checked because buffered data may reach the disk only here, and a full disk
    // shows up no sooner.
    const bool closed = std::fclose(file_) == 0;
    // Cleared before the Fail below, which would otherwise close the same file twice.
    file_ = nullptr;
    s_.reset();
    if (!closed) return Fail("write failed");
    return true;
}

}  // namespace movie
