/*
 * Builds the cap as a square sprite under a dome relief shader and keeps that shader's heading
 * uniform, through which the owner later turns the light.
 */
#include "ClanktideCore/Machines/WorldLitCap.hpp"

#include "ClanktideCore/Machines/MetalLighting.hpp"

namespace clanktide {

WorldLitCap::WorldLitCap(std::shared_ptr<const platform::scene::Texture> texture, double diameter,
                         double depth)
    : SpriteNode(std::move(texture), {diameter, diameter})
{
    auto relief = MetalLighting::shader({diameter, diameter}, depth, MetalProfile::dome);
    headingUniform_ = relief.heading;
    setColor(platform::graphics::Color::white());
    setShader(relief.shader);
}

} // namespace clanktide
