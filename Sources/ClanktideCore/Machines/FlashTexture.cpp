/*
 * Draws one radial glow into a small bitmap on the first call and hands the same texture to every
 * caller afterwards.
 */
#include "ClanktideCore/Machines/FlashTexture.hpp"

#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/Gradient.hpp"

namespace clanktide {

using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Gradient;

const std::shared_ptr<const platform::scene::Texture>& flashTexture()
{
    static const std::shared_ptr<const platform::scene::Texture> texture = [] {
        Bitmap bitmap(64, 64);
        Canvas canvas(bitmap);
        // Stop positions are fractions of the radius, so 0.23 falls about 7 pixels out; the last
        // stop has alpha 0, leaving no visible rim.
        const Gradient glow{{{0, Color::rgb(1, 0.99, 0.9, 0.95)},
                             {0.23, Color::rgb(1, 0.8, 0.4, 0.35)},
                             {1, Color::rgb(1, 0.64, 0.2, 0)}}};
        canvas.drawRadialGradient(glow, {32, 32}, 0, {32, 32}, 31);
        return platform::scene::Texture::fromBitmap(std::move(bitmap));
    }();
    return texture;
}

} // namespace clanktide
