// Text for the SDL kit: font lookup, SDL_ttf fonts and the rendered-string cache.
#include "kit/sdl/fonts.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "kit/sdl/gl_renderer.h"

namespace kit {

namespace {

// Finds a font file that can draw Japanese, opens it at requested sizes and draws strings from
// textures kept in a cache. MakeFont hands out an index into fonts_, and the drawing and measuring
// calls turn it back into a font through Get. DrawString looks up text, font and colours in
// index_, which points into lru_; a miss goes through Render and may push out the least recently
// used entry. Init must succeed before MakeFont gives a usable handle.
bool HasKanaAndKanji(FcPattern* pattern) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
    // One kana and one kanji stand in for the whole script; a font lacking either is turned down.
    return FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x6F22);
}

// The string fontconfig returns belongs to the pattern, so it is copied before the caller destroys
// that pattern. A file this process cannot read counts as not found.
std::string FileOf(FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    std::string path(reinterpret_cast<const char*>(file));
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

std::string AskFontconfig() {
    if (!FcInit()) return {};
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    if (!pattern) {
        FcFini();
        return {};
    }
    // Both substitutions have to run before matching: they fill in the configured rules and
    // defaults that FcFontMatch and FcFontSort compare against.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // fontconfig always answers something: check that the answer really draws Japanese.
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        if (HasKanaAndKanji(match)) found = FileOf(match);
        FcPatternDestroy(match);
    }
    // The closest match may lack the glyphs or be unreadable. The sorted list is then walked from
    // the best candidate down, stopping at the first usable file.
    if (found.empty()) {
        if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < sorted->nfont && found.empty(); ++i) {
                if (HasKanaAndKanji(sorted->fonts[i])) found = FileOf(sorted->fonts[i]);
            }
            FcFontSetDestroy(sorted);
        }
    }
    FcPatternDestroy(pattern);
    FcFini();  // the font file is all we need: fontconfig's configuration goes with it
    return found;
}

}  // namespace

std::string FindJapaneseFontFile() {
    std::string found = AskFontconfig();
    if (!found.empty()) return found;
    for (const char* path : {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
                             "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"}) {
        if (access(path, R_OK) == 0) return path;
    }
    return {};
}

// Only spreads keys over the buckets; Key's operator== still compares all four fields. The font
// sits above bit 32, so it does not overlap the colour bits below it.
std::size_t FontSystem::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    h ^= std::hash<long long>()((static_cast<long long>(k.font) << 32) ^ k.colour) + 0x9e3779b97f4a7c15ull + (h << 6);
    h ^= std::hash<int>()(k.edge) + (h << 6) + (h >> 2);
    return h;
}

bool FontSystem::Init() {
    // TTF_Init counts its calls, so ttf_ makes sure one start is paired with one TTF_Quit. After a
    // failure the next Init tries again.
    if (!ttf_) ttf_ = TTF_Init() == 0;
    if (!ttf_) std::fprintf(stderr, "kit: SDL_ttf does not start: %s\n", TTF_GetError());
    return ttf_;
}

// Cached textures go first, while the renderer can still release them, then the fonts, and SDL_ttf
// last because fonts must be closed before TTF_Quit. Deleted slots hold null pointers and are
// skipped.
void FontSystem::Shutdown() {
    while (!lru_.empty()) Evict(lru_.begin());
    for (Font& f : fonts_) {
        if (f.plain) TTF_CloseFont(f.plain);
        if (f.outline) TTF_CloseFont(f.outline);
    }
    fonts_.clear();
    if (ttf_) TTF_Quit();
    ttf_ = false;
}

int FontSystem::MakeFont(int size, int thickness) {
    if (!ttf_) return kInvalid;
    // The search runs once and its result is kept even when it is empty, so later calls do not ask
    // fontconfig again.
    if (!fileLooked_) {
        file_ = FindJapaneseFontFile();
        fileLooked_ = true;
        if (file_.empty()) std::fprintf(stderr, "kit: no Japanese font found; text is not drawn\n");
    }
    if (file_.empty()) return kInvalid;
    if (size <= 0) size = 16;
    size = std::min(size, 512);
    Font font;
    font.plain = TTF_OpenFont(file_.c_str(), size);
    // The same file is opened twice because the outline setting belongs to a TTF_Font; switching
    // one font back and forth would throw away its glyph cache.
    font.outline = TTF_OpenFont(file_.c_str(), size);
    if (!font.plain || !font.outline) {
        std::fprintf(stderr, "kit: cannot open font %s: %s\n", file_.c_str(), TTF_GetError());
        if (font.plain) TTF_CloseFont(font.plain);
        if (font.outline) TTF_CloseFont(font.outline);
        return kInvalid;
    }
    // The game's size is the line height: shrink fonts whose lines come out taller.
    int height = TTF_FontHeight(font.plain);
    // Up to an eighth of excess is accepted. For size 24 the limit is 27: a height of 35 gives 24
    // * 24 / 35 = 16, while 26 leaves the size alone.
    if (height > size + size / 8) {
        int adjusted = std::max(1, size * size / height);
        TTF_SetFontSize(font.plain, adjusted);
        TTF_SetFontSize(font.outline, adjusted);
    }
    int style = thickness >= 7 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    TTF_SetFontStyle(font.plain, style);
    TTF_SetFontStyle(font.outline, style);
    TTF_SetFontOutline(font.outline, 1);
    font.live = true;
    // Handles are indexes, so the vector never closes gaps; a deleted slot is reused before it
    // grows.
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (!fonts_[i].live) {
            fonts_[i] = font;
            return static_cast<int>(i);
        }
    }
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

FontSystem::Font* FontSystem::Get(int font) {
    if (font < 0 || font >= static_cast<int>(fonts_.size()) || !fonts_[font].live) return nullptr;
    return &fonts_[font];
}

void FontSystem::DeleteFont(int font) {
    Font* f = Get(font);
    if (!f) return;
    // Every cached string of this font has to go, since the handle may be given to another font
    // that would otherwise hit the old textures. The next iterator is taken before Evict erases
    // the current one.
    for (auto it = lru_.begin(); it != lru_.end();) {
        auto next = std::next(it);
        if (it->key.font == font) Evict(it);
        it = next;
    }
    TTF_CloseFont(f->plain);
    TTF_CloseFont(f->outline);
    *f = Font{};
}

void FontSystem::Evict(std::list<Entry>::iterator it) {
    renderer_.Flush();  // queued quads may still sample the texture
    renderer_.Textures().Release(it->texture);
    // The index entry is erased first because the key is read from the list node that the next
    // line destroys.
    index_.erase(it->key);
    lru_.erase(it);
}

int FontSystem::Render(const Key& key, Font& font) {
    ++renders_;
    auto toSdl = [](Colour c) {
        return SDL_Color{static_cast<Uint8>((c >> 16) & 255), static_cast<Uint8>((c >> 8) & 255),
                         static_cast<Uint8>(c & 255), 255};
    };
    SDL_Surface* text = TTF_RenderUTF8_Blended(font.plain, key.text.c_str(), toSdl(key.colour));
    if (!text) return -1;
    SDL_Surface* result = text;
    if (key.edge >= 0) {
        SDL_Surface* edge =
            TTF_RenderUTF8_Blended(font.outline, key.text.c_str(), toSdl(static_cast<Colour>(key.edge)));
        if (edge) {
            // The outline is one pixel larger on every side: the plain glyphs go on top, inset by it.
            SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
            SDL_Rect at{1, 1, text->w, text->h};
            SDL_BlitSurface(text, nullptr, edge, &at);
            SDL_FreeSurface(text);
            result = edge;
        }
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order. The pitch is passed
    // along because rows may be padded.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(result, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(result);
    if (!rgba) return -1;
    int texture = -1;
    if (SDL_LockSurface(rgba) == 0) {
        texture = renderer_.Textures().CreateTexture(rgba->w, rgba->h,
                                                     static_cast<const std::uint8_t*>(rgba->pixels), rgba->pitch);
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return texture;
}

void FontSystem::DrawString(int x, int y, std::string_view utf8, Colour colour, int font, int edge) {
    Font* f = Get(font);
    if (!f || utf8.empty() || !renderer_.Ready()) return;
    // Values that draw the same picture share one key: bits above the 24 colour bits are dropped
    // and every negative edge becomes -1, meaning no outline.
    Key key{font, colour & 0xFFFFFFu, edge < 0 ? -1 : static_cast<int>(edge & 0xFFFFFF), std::string(utf8)};
    if (auto nul = key.text.find('\0'); nul != std::string::npos) key.text.resize(nul);
    if (key.text.empty()) return;
    int texture;
    auto found = index_.find(key);
    if (found != index_.end()) {
        // splice moves the node to the front without copying it, so the iterator stored in index_
        // stays valid.
        lru_.splice(lru_.begin(), lru_, found->second);
        texture = found->second->texture;
    } else {
        texture = Render(key, *f);
        // A failed rendering is not cached, so the next draw of the same string tries again.
        if (texture < 0) return;
        while (lru_.size() >= kCacheSize) Evict(std::prev(lru_.end()));
        lru_.push_front(Entry{key, texture});
        index_.emplace(std::move(key), lru_.begin());
    }
    const int inset = edge >= 0 ? 1 : 0;
    renderer_.DrawTexture(texture, static_cast<float>(x - inset), static_cast<float>(y - inset));
}

int FontSystem::StringWidth(std::string_view utf8, int font) {
    Font* f = Get(font);
    if (!f) return 0;
    // Text ends at the first NUL, as in DrawString; without one, find returns npos and substr
    // keeps everything. The width comes from the plain font and leaves out the outline's border.
    std::string text(utf8.substr(0, utf8.find('\0')));
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(f->plain, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int FontSystem::FontHeight(int font) {
    Font* f = Get(font);
    return f ? TTF_FontHeight(f->plain) : 0;
}

}  // namespace kit
