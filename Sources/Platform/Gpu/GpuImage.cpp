/*
 * Fills one RGBA8 texture, either whole or rectangle by rectangle. Each filling call first goes
 * through bind, which makes the texture on first use and binds it on the upload unit, and the GL
 * calls after it act on that binding. The remembered width and height are those of the storage and
 * decide whether an upload can reuse it.
 */
#include "Platform/Gpu/GpuImage.hpp"

#include "Private/Gl.hpp"

namespace platform::gpu {

namespace {

// Only level 0 is ever filled, so the minifying filter must be set: GL's default one reads mipmaps
// and would leave the texture incomplete.
void setSampling(QOpenGLExtraFunctions& f, ImageFilter filter)
{
    GLint mode = filter == ImageFilter::linear ? GL_LINEAR : GL_NEAREST;
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

void GpuImage::bind()
{
    auto& f = gl::functions();
    if (!texture_) texture_ = GpuObject(GpuObjectType::texture);
    f.glActiveTexture(GL_TEXTURE0 + uploadTextureUnit);
    f.glBindTexture(GL_TEXTURE_2D, texture_.name());
    f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GpuImage::allocate(int width, int height, ImageFilter filter)
{
    bind();
    auto& f = gl::functions();
    width_ = width;
    height_ = height;
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setSampling(f, filter);
}

void GpuImage::upload(const graphics::Bitmap& bitmap, ImageFilter filter)
{
    bind();
    auto& f = gl::functions();
    // Bitmap rows start at the bottom, as GL's do: no flip.
    if (bitmap.width() == width_ && bitmap.height() == height_) {
        f.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
    } else {
        // A new size needs new storage, made under the same texture name.
        width_ = bitmap.width();
        height_ = bitmap.height();
        f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       bitmap.data());
    }
    setSampling(f, filter);
}

void GpuImage::write(int x, int y, int width, int height, const graphics::Pixel* pixels)
{
    bind();
    gl::functions().glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GpuImage::reset()
{
    // With the size back at zero, the next upload of a real bitmap allocates storage again.
    texture_.reset();
    width_ = height_ = 0;
}

} // namespace platform::gpu
