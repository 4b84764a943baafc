// Text for the SDL kit: a Japanese TrueType font found through fontconfig, opened with SDL_ttf at
// the game's sizes, and an LRU cache of rendered strings as textures so steady screens cost nothing.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/kit.h"

typedef struct _TTF_Font TTF_Font;

namespace kit {

class GlRenderer;

// The font file to use: fontconfig's answer for Japanese when it really has kana and kanji, else
// one of the fonts Debian installs; empty when there is none.
std::string FindJapaneseFontFile();

class FontSystem {
public:
    static constexpr std::size_t kCacheSize = 320;

    explicit FontSystem(GlRenderer& renderer) : renderer_(renderer) {}
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;
    ~FontSystem() { Shutdown(); }

    bool Init();      // false when SDL_ttf cannot start (text is then off)
    void Shutdown();  // safe twice; the GL context must still be current

    int MakeFont(int size, int thickness);  // kInvalid when there is no font file
    void DeleteFont(int font);
    void DrawString(int x, int y, std::string_view utf8, Colour colour, int font, int edge);
    int StringWidth(std::string_view utf8, int font);
    int FontHeight(int font);

    std::size_t CachedStrings() const { return lru_.size(); }
    std::uint64_t RenderCount() const { return renders_; }  // strings rasterised so far

private:
    struct Font {
        TTF_Font* plain = nullptr;
        TTF_Font* outline = nullptr;
        bool live = false;
    };
    struct Key {
        int font;
        Colour colour;
        int edge;
        std::string text;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        int texture;
    };

    Font* Get(int font);
    int Render(const Key& key, Font& font);  // a texture, or -1
    void Evict(std::list<Entry>::iterator it);

    GlRenderer& renderer_;
    bool ttf_ = false;
    std::string file_;
    bool fileLooked_ = false;
    std::vector<Font> fonts_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::uint64_t renders_ = 0;
};

}  // namespace kit
