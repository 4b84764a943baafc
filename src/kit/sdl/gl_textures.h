// GL textures of the SDL kit and the image handles that name parts of them. Textures are reference
// counted so that sub-images keep their pixels alive after the parent image is deleted.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace kit {

struct GlTexture {
    GLuint tex = 0;
    GLuint fbo = 0;  // made images can be drawn into
    int w = 0, h = 0;
    int refs = 0;  // 0: the slot is free
};

// An image handle: a rectangle of a texture.
struct GlImage {
    int texture = -1;  // -1: the slot is free
    int x = 0, y = 0, w = 0, h = 0;
    bool alpha = false;
    // Its alpha is full everywhere (a picture file with an alpha channel it does not use): the 3D
    // pass can treat it as opaque, with no per-pixel test for see-through texels.
    bool solid = false;
};

// Every texture is stored top row first: texel row 0 is the image's top.
class TextureTable {
public:
    TextureTable() = default;
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;
    ~TextureTable();

    int MaxSize() const { return maxSize_; }
    void SetMaxSize(int size) { maxSize_ = size; }

    // A texture from top-down RGBA bytes (`pixels` may be null for an uninitialised one), with one
    // reference. -1 when too large or GL refuses.
    int CreateTexture(int w, int h, const std::uint8_t* pixels, int strideBytes);
    // Adds a framebuffer object to a texture; false when incomplete.
    bool AttachFramebuffer(int texture);
    void AddRef(int texture);
    void Release(int texture);
    const GlTexture* Texture(int texture) const;

    // Image handles. AddImage takes over one reference of `texture`.
    int AddImage(int texture, int x, int y, int w, int h, bool alpha);
    const GlImage* Image(int image) const;
    void SetSolid(int image, bool solid);  // see GlImage::solid; nothing for a free handle
    void DeleteImage(int image);

    void Clear();  // frees everything (the GL context must still be current)

private:
    std::vector<GlTexture> textures_;
    std::vector<int> freeTextures_;
    std::vector<GlImage> images_;
    std::vector<int> freeImages_;
    int maxSize_ = 4096;
};

}  // namespace kit
