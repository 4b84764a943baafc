// GL textures of the SDL kit and the image handles that name parts of them.
#include "kit/sdl/gl_textures.h"

#include <cstdio>

namespace kit {

// Hands out textures, and rectangles of them, as integer handles that index two vectors; freed
// slots go onto free lists for reuse, so a live handle keeps its number. A texture starts with one
// reference, AddImage takes a reference over for an image handle, and DeleteImage gives it back
// through Release, which frees the GL objects when the count reaches zero. The GL context has to
// be current for creating and freeing, so Clear must run before the context goes.
TextureTable::~TextureTable() {
    // GL objects are freed by Clear while the context lives; here only the books go.
}

int TextureTable::CreateTexture(int w, int h, const std::uint8_t* pixels, int strideBytes) {
    if (w <= 0 || h <= 0 || w > maxSize_ || h > maxSize_) return -1;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (tex == 0) return -1;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels, so a stride of 256 bytes becomes 64; 0 means rows packed
    // at the texture's width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels && strideBytes > 0 ? strideBytes / 4 : 0);
    // Errors left by earlier calls are drained here, so that one found after the upload belongs to
    // the upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return -1;
    }
    int slot;
    if (!freeTextures_.empty()) {
        slot = freeTextures_.back();
        freeTextures_.pop_back();
    } else {
        slot = static_cast<int>(textures_.size());
        textures_.emplace_back();
    }
    textures_[slot] = GlTexture{tex, 0, w, h, 1};
    return slot;
}

bool TextureTable::AttachFramebuffer(int texture) {
    if (texture < 0 || texture >= static_cast<int>(textures_.size())) return false;
    GlTexture& t = textures_[texture];
    if (t.refs <= 0) return false;
    if (t.fbo != 0) return true;
    // The draw framebuffer bound on entry is remembered and bound again whether or not the new one
    // is complete.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ok) {
        std::fprintf(stderr, "kit: an image of %d x %d cannot be drawn into\n", t.w, t.h);
        glDeleteFramebuffers(1, &t.fbo);
        t.fbo = 0;
    }
    return ok;
}

void TextureTable::AddRef(int texture) {
    if (texture >= 0 && texture < static_cast<int>(textures_.size()) && textures_[texture].refs > 0)
        ++textures_[texture].refs;
}

void TextureTable::Release(int texture) {
    if (texture < 0 || texture >= static_cast<int>(textures_.size())) return;
    GlTexture& t = textures_[texture];
    // From two references the count drops to 1 and the pixels stay; from one it reaches 0 and the
    // slot is freed. A slot that is already free returns here, so its number cannot enter the free
    // list twice.
    if (t.refs <= 0 || --t.refs > 0) return;
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.tex) glDeleteTextures(1, &t.tex);
    t = GlTexture{};
    freeTextures_.push_back(texture);
}

// The pointer leads into the vector, so a later CreateTexture may leave it dangling.
const GlTexture* TextureTable::Texture(int texture) const {
    if (texture < 0 || texture >= static_cast<int>(textures_.size())) return nullptr;
    return textures_[texture].refs > 0 ? &textures_[texture] : nullptr;
}

// Adds no reference itself: a second image on the same texture needs an AddRef first, or deleting
// one image would free the pixels of both.
int TextureTable::AddImage(int texture, int x, int y, int w, int h, bool alpha) {
    int slot;
    if (!freeImages_.empty()) {
        slot = freeImages_.back();
        freeImages_.pop_back();
    } else {
        slot = static_cast<int>(images_.size());
        images_.emplace_back();
    }
    images_[slot] = GlImage{texture, x, y, w, h, alpha};
    return slot;
}

void TextureTable::SetSolid(int image, bool solid) {
    if (image < 0 || image >= static_cast<int>(images_.size()) || images_[image].texture < 0) return;
    images_[image].solid = solid;
}

const GlImage* TextureTable::Image(int image) const {
    if (image < 0 || image >= static_cast<int>(images_.size())) return nullptr;
    return images_[image].texture >= 0 ? &images_[image] : nullptr;
}

void TextureTable::DeleteImage(int image) {
    if (!Image(image)) return;
    // Must come before the reset, which wipes the texture number.
    Release(images_[image].texture);
    images_[image] = GlImage{};
    freeImages_.push_back(image);
}

void TextureTable::Clear() {
    for (GlTexture& t : textures_) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.tex) glDeleteTextures(1, &t.tex);
    }
    textures_.clear();
    freeTextures_.clear();
    images_.clear();
    freeImages_.clear();
}

}  // namespace kit
