// The headless backend's books: images by header size, fonts by a fixed metric, sounds by their length.
#include "kit/headless/headless_backend.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "kit/headless/image_header.h"
#include "kit/headless/png_writer.h"

namespace kit {
namespace {

constexpr std::size_t kHeaderReadLimit = 4u << 20;  // JPEG frame headers may follow large metadata

// Hands out the lowest free slot and grows the table only when none is free, so the handle of a
// deleted item comes back for a later one. Growing may move the table: pointers and references
// into it do not survive this call.
template <typename T>
int TakeSlot(std::vector<T>& table) {
    std::size_t slot = 0;
    while (slot < table.size() && table[slot].used) ++slot;
    if (slot == table.size()) table.emplace_back();
    // Wipes whatever the slot's last user left behind before it is marked as taken.
    table[slot] = T{};
    table[slot].used = true;
    return static_cast<int>(slot);
}

template <typename T>
bool InTable(const std::vector<T>& table, int h) {
    // Turns away negative, past-the-end and deleted handles alike, so the methods below can take
    // any handle from their callers.
    return h >= 0 && static_cast<std::size_t>(h) < table.size() && table[h].used;
}

// Decodes one UTF-8 sequence at i (moving past it); an invalid byte counts as one character.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow. ASCII, stray continuation bytes (0x80 to 0xBF)
    // and bytes from 0xF8 up give 0 and are returned as they are.
    const int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC0 && c < 0xE0 ? 1 : 0;
    // The second test catches a sequence cut off by the end of the text, before the loop below
    // would read past it.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 following bytes. E3
    // 81 82 starts as 3, becomes 0xC1 and ends as 0x3042.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is skipped here, so the byte that broke the sequence is decoded
        // afresh on the next call.
        if ((t & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

}  // namespace

int HeadlessBackend::Init(const StartOptions& options, std::string_view captionUtf8) {
    caption.assign(captionUtf8);
    initialised = true;
    return 0;
}

void HeadlessBackend::PumpEvents(InputEvents& out) {
    out = std::move(queued);
    // A moved-from object may still hold something, so the queue is reset outright and no event is
    // delivered twice.
    queued = InputEvents{};
}

void HeadlessBackend::WarpMouse(int x, int y) {
    warpX = x;
    warpY = y;
}

// ---- images ----

int HeadlessBackend::AddImage(int w, int h, std::shared_ptr<Pixels> share) {
    const int slot = TakeSlot(images_);
    images_[slot].w = w;
    images_[slot].h = h;
    images_[slot].share = std::move(share);
    return slot;
}

const HeadlessBackend::Image* HeadlessBackend::FindImage(int image) const {
    return InTable(images_, image) ? &images_[image] : nullptr;
}

// Parts made by SubImage have slots of their own and are counted as well.
int HeadlessBackend::LiveImages() const {
    return static_cast<int>(std::count_if(images_.begin(), images_.end(), [](const Image& i) { return i.used; }));
}

int HeadlessBackend::MakeImage(int w, int h, bool alpha) {
    // Sides must lie in 1..16384. `alpha` changes nothing here.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return kInvalid;
    return AddImage(w, h, std::make_shared<Pixels>());
}

int HeadlessBackend::LoadImage(const std::string& diskPath) {
    std::FILE* f = std::fopen(diskPath.c_str(), "rb");
    if (!f) return kInvalid;
    std::string bytes(kHeaderReadLimit, '\0');
    // Shrinks the buffer to what was really read. Of a file above the limit only the beginning is
    // seen, which is enough as long as the size stands there.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    int w = 0, h = 0;
    if (!headless::ReadImageSize(bytes, w, h)) return kInvalid;
    return AddImage(w, h, std::make_shared<Pixels>());
}

int HeadlessBackend::SubImage(int image, int x, int y, int w, int h) {
    const Image* parent = FindImage(image);
    if (!parent || x < 0 || y < 0 || w <= 0 || h <= 0) return kInvalid;
    // Added as 64-bit numbers, since x + w could overflow an int and slip past the check.
    if (static_cast<long long>(x) + w > parent->w || static_cast<long long>(y) + h > parent->h) return kInvalid;
    std::shared_ptr<Pixels> share = parent->share;  // before AddImage may move the table
    // Also read before AddImage, while `parent` still points into the table. Origins add up, so a
    // part of a part is placed in the outermost image: (5, 5) inside a part at (10, 20) gives (15,
    // 25).
    const int originX = parent->x + x, originY = parent->y + y;
    const int part = AddImage(w, h, std::move(share));
    images_[part].x = originX;
    images_[part].y = originY;
    return part;
}

void HeadlessBackend::DeleteImage(int image) {
    // Drops only this handle's hold on the shared pixels; parts cut from the image keep theirs and
    // stay usable.
    if (InTable(images_, image)) images_[image] = Image{};
}

bool HeadlessBackend::ImageOrigin(int image, int& x, int& y) const {
    const Image* i = FindImage(image);
    if (!i) return false;
    x = i->x;
    y = i->y;
    return true;
}

bool HeadlessBackend::ImageSize(int image, int& w, int& h) const {
    const Image* i = FindImage(image);
    if (!i) return false;
    w = i->w;
    h = i->h;
    return true;
}

// ---- drawing: counted and, when asked, recorded ----

void HeadlessBackend::Record(DrawOp op) {
    // Counted even when recording is off, so the number can be used without the log growing.
    ++drawCalls;
    if (recordDraws) drawLog.push_back(std::move(op));
}

void HeadlessBackend::DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Point quad[4],
                               bool transparent) {
    DrawOp op;
    op.kind = DrawOp::Kind::Quad;
    op.image = image;
    op.srcX = srcX;
    op.srcY = srcY;
    op.srcW = srcW;
    op.srcH = srcH;
    std::copy(quad, quad + 4, op.quad);
    op.transparent = transparent;
    Record(std::move(op));
}

void HeadlessBackend::SetBlend(Blend mode, int alpha) {
    blend = mode;
    blendAlpha = std::clamp(alpha, 0, 255);
}

void HeadlessBackend::SetBright(int r, int g, int b) {
    brightR = std::clamp(r, 0, 255);
    brightG = std::clamp(g, 0, 255);
    brightB = std::clamp(b, 0, 255);
}

void HeadlessBackend::FillRect(float x1, float y1, float x2, float y2, Colour colour) {
    RecordSegment(DrawOp::Kind::Rect, x1, y1, x2, y2, colour);
}

void HeadlessBackend::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
    RecordSegment(DrawOp::Kind::Line, x1, y1, x2, y2, colour);
}

// Only the first two points of `quad` are set, in the order given: the corners of a rectangle are
// neither sorted nor clipped.
void HeadlessBackend::RecordSegment(DrawOp::Kind kind, float x1, float y1, float x2, float y2, Colour colour) {
    DrawOp op;
    op.kind = kind;
    op.quad[0] = {x1, y1};
    op.quad[1] = {x2, y2};
    op.colour = colour;
    Record(std::move(op));
}

// ---- fonts ----

const HeadlessBackend::Font* HeadlessBackend::FindFont(int font) const {
    return InTable(fonts_, font) ? &fonts_[font] : nullptr;
}

int HeadlessBackend::MakeFont(int size, int thickness) {
    if (size <= 0) size = 16;  // the default size
    const int slot = TakeSlot(fonts_);
    fonts_[slot].size = size;
    fonts_[slot].thickness = thickness;
    return slot;
}

void HeadlessBackend::DeleteFont(int font) {
    if (InTable(fonts_, font)) fonts_[font] = Font{};
}

void HeadlessBackend::DrawString(int x, int y, std::string_view utf8, Colour colour, int font, int edge) {
    DrawOp op;
    op.kind = DrawOp::Kind::String;
    op.quad[0] = {static_cast<float>(x), static_cast<float>(y)};
    op.colour = colour;
    // Copies the text, because the caller's view may be gone by the time the log is read.
    op.text.assign(utf8);
    op.font = font;
    Record(std::move(op));
}

int HeadlessBackend::StringWidth(std::string_view utf8, int font) {
    const Font* f = FindFont(font);
    if (!f) return 0;
    int width = 0;
    // The loop has no step of its own: NextCodePoint moves i by at least one byte, so even broken
    // text comes to an end.
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        // ASCII and the half-width katakana block take half the size, rounded down, and everything
        // else the full size. At size 16 one Latin letter and one kanji make 8 + 16 = 24; a stray
        // byte from 0x80 up counts as full width.
        const bool half = cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F);
        width += half ? f->size / 2 : f->size;
    }
    return width;
}

int HeadlessBackend::FontHeight(int font) {
    const Font* f = FindFont(font);
    return f ? f->size : 0;
}

int HeadlessBackend::SaveScreenPng(const std::string& diskPath, int x1, int y1, int x2, int y2) {
    // Clips to the screen, with the right and bottom edges exclusive: x from -10 to 100 saves 100
    // columns. An area with nothing left on screen fails.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenWidth);
    y2 = std::min(y2, kScreenHeight);
    if (x2 <= x1 || y2 <= y1) return -1;
    return headless::WriteBlackPng(diskPath, x2 - x1, y2 - y1) ? 0 : -1;
}

// ---- sound ----

HeadlessBackend::Sound* HeadlessBackend::FindSound(int sound) {
    return InTable(sounds_, sound) ? &sounds_[sound] : nullptr;
}

const HeadlessBackend::Sound* HeadlessBackend::SoundInfo(int sound) const {
    return InTable(sounds_, sound) ? &sounds_[sound] : nullptr;
}

int HeadlessBackend::LoadSound(const std::string& diskPath, bool positional, bool streamed) {
    SF_INFO info{};
    // Opening the file is enough to learn its length and rate, so it is closed again at once and
    // no samples are kept.
    SNDFILE* file = sf_open(diskPath.c_str(), SFM_READ, &info);
    if (!file) return kInvalid;
    sf_close(file);
    if (info.samplerate <= 0 || info.frames < 0) return kInvalid;
    const int slot = TakeSlot(sounds_);
    Sound& s = sounds_[slot];
    // Multiplying before dividing keeps the fraction of a second: 22050 frames at 44100 Hz give
    // 500 ms. The cap keeps the result within an int.
    s.lengthMs = static_cast<int>(std::min<sf_count_t>(info.frames * 1000 / info.samplerate, 1 << 30));
    s.positional = positional;
    s.streamed = streamed;
    return slot;
}

int HeadlessBackend::DuplicateSound(int sound) {
    if (!FindSound(sound)) return kInvalid;
    const int slot = TakeSlot(sounds_);
    // Read only after TakeSlot, which may have moved the table. The copy keeps volume, position
    // and radius but starts out stopped and at the beginning.
    Sound copy = sounds_[sound];
    copy.playing = false;
    copy.loop = false;
    copy.startMs = copy.offsetMs = 0;
    sounds_[slot] = copy;
    return slot;
}

void HeadlessBackend::DeleteSound(int sound) {
    if (FindSound(sound)) sounds_[sound] = Sound{};
}

void HeadlessBackend::PlaySound(int sound, bool loop, bool fromStart) {
    Sound* s = FindSound(sound);
    if (!s) return;
    s->loop = loop;
    // A sound that is already playing just takes on the new loop flag and carries on.
    if (s->playing && !fromStart) return;
    // The start is dated back by the stored offset, so the time played before the stop still
    // counts. Resuming at 1000 ms with an offset of 300 gives a start of 700.
    s->startMs = nowMs_ - (fromStart ? 0 : s->offsetMs);
    s->offsetMs = 0;
    s->playing = true;
}

void HeadlessBackend::StopSound(int sound) {
    Sound* s = FindSound(sound);
    if (!s || !s->playing) return;
    const int played = nowMs_ - s->startMs;
    // The remainder drops the rounds a looping sound has finished: 4500 ms into a sound of 2000 ms
    // leaves 500. A length of zero must not reach the division.
    s->offsetMs = s->lengthMs > 0 ? played % s->lengthMs : 0;
    s->playing = false;
}

bool HeadlessBackend::SoundPlaying(int sound) {
    Sound* s = FindSound(sound);
    // The flag is as fresh as the last UpdateAudio; a sound past its end still counts as playing
    // until then.
    return s && s->playing;
}

void HeadlessBackend::SetSoundVolume(int sound, int volume) {
    if (Sound* s = FindSound(sound)) s->volume = std::clamp(volume, 0, 255);
}

void HeadlessBackend::SetSoundPosition(int sound, float x, float y, float z) {
    if (Sound* s = FindSound(sound)) {
        s->x = x;
        s->y = y;
        s->z = z;
    }
}

void HeadlessBackend::SetSoundRadius(int sound, float radius) {
    if (Sound* s = FindSound(sound)) s->radius = radius;
}

void HeadlessBackend::SetListener(float x, float y, float z, float fx, float fy, float fz) {
    listener.x = x;
    listener.y = y;
    listener.z = z;
    listener.frontX = fx;
    listener.frontY = fy;
    listener.frontZ = fz;
}

void HeadlessBackend::SetListenerVelocity(float x, float y, float z) {
    listener.velX = x;
    listener.velY = y;
    listener.velZ = z;
}

void HeadlessBackend::DrawModel(const ModelDrawItem& item) {
    if (item.data) ++modelDraws;
}

void HeadlessBackend::DrawQuad3D(int image, int srcX, int srcY, int srcW, int srcH, const Vec3 corners[4],
                                 bool transparent) {
    if (!FindImage(image) || !corners) return;
    // Counted apart from drawCalls, and only for a live image.
    ++quads3D;
    if (!recordDraws) return;
    Quad3DOp op{image, srcX, srcY, srcW, srcH, {}, transparent};
    for (int i = 0; i < 4; ++i) op.corners[i] = corners[i];
    quad3DLog.push_back(op);
}

void HeadlessBackend::DrawBillboards(const BillboardItem* items, int count) {
    if (!items || count <= 0) return;
    ++billboardBatches;
    billboardCards += count;
    // Each batch replaces the one before. The brightness is stored with it, as SetBright may
    // change it before anyone looks.
    lastBatch.assign(items, items + count);
    lastBatchBright[0] = brightR;
    lastBatchBright[1] = brightG;
    lastBatchBright[2] = brightB;
    // A run begins at the first card and wherever the image or blending differs from the card
    // before. Images A, A, B, A with equal blending make three runs, since cards are not
    // regrouped.
    for (int i = 0; i < count; ++i)
        if (i == 0 || items[i].image != items[i - 1].image || items[i].additive != items[i - 1].additive) ++billboardRuns;
}

void HeadlessBackend::UpdateAudio(int nowMs) {
    // This is the only clock the sounds and queues go by: starts, stops and played lengths are all
    // measured against the last time given here.
    nowMs_ = nowMs;
    for (Sound& s : sounds_) {
        // Looping sounds are left running. One that ends has its offset cleared, so playing it
        // again without fromStart begins at the beginning.
        if (s.used && s.playing && !s.loop && nowMs - s.startMs >= s.lengthMs) {
            s.playing = false;
            s.offsetMs = 0;
        }
    }
}

}  // namespace kit

namespace kit {

// ---- movies: the pixels are not kept, only that they came ----

bool HeadlessBackend::WriteImagePixels(int image, const std::uint32_t* rgb, int w, int h) {
    const Image* img = FindImage(image);
    if (!img || !rgb || img->w != w || img->h != h) return false;
    ++pixelWrites;
    // Logs one pixel per write, the centre one, to tell pictures apart: at 640 by 480 that is
    // index 240 * 640 + 320 = 153920.
    if (recordDraws) pixelWriteCentres.push_back(rgb[static_cast<std::size_t>(h / 2) * w + w / 2]);
    return true;
}

int HeadlessBackend::OpenSoundQueue(int rate) {
    if (rate <= 0) return kInvalid;
    const int slot = TakeSlot(queues_);
    queues_[slot].rate = rate;
    queues_[slot].openedMs = nowMs_;
    return slot;
}

const HeadlessBackend::SoundQueue* HeadlessBackend::SoundQueueInfo(int queue) const {
    return InTable(queues_, queue) ? &queues_[queue] : nullptr;
}

void HeadlessBackend::QueueSound(int queue, const std::int16_t* stereo, int frames) {
    if (!InTable(queues_, queue) || queues_[queue].closed || !stereo || frames <= 0) return;
    // Only the number of frames is kept, as the limit for SoundQueuePlayed; the samples are not
    // looked at.
    queues_[queue].queued += frames;
}

// As if a sound card had played it from the moment the queue opened, as far as it was fed.
long long HeadlessBackend::SoundQueuePlayed(int queue) {
    if (!InTable(queues_, queue)) return -1;
    const SoundQueue& q = queues_[queue];
    // Widened before multiplying, as 60 seconds at 48000 Hz already exceed an int. 500 ms at that
    // rate make 24000 frames, but with only 10000 fed the answer is 10000. Time runs on while the
    // queue is starved, so frames fed late may count as played at once.
    const long long heard = static_cast<long long>(nowMs_ - q.openedMs) * q.rate / 1000;
    return std::clamp(heard, 0LL, q.queued);
}

// The record stays readable for tests; the slot is not handed out again.
void HeadlessBackend::CloseSoundQueue(int queue) {
    // `used` stays set, which is why TakeSlot passes the slot over. QueueSound takes nothing more,
    // while SoundQueuePlayed goes on counting up to what was fed.
    if (InTable(queues_, queue)) queues_[queue].closed = true;
}

}  // namespace kit
