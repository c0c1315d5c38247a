#pragma once

#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <memory>

namespace clanktide {

// A round metal cap (bolt head, hub): a sprite shaded as a dome and cut to a circle. Its owner
// keeps the heading uniform equal to the cap's world rotation.
class WorldLitCap : public platform::scene::SpriteNode {
public:
    WorldLitCap(std::shared_ptr<const platform::scene::Texture> texture, double diameter, double depth);

    const std::shared_ptr<platform::scene::Uniform>& headingUniform() const { return headingUniform_; }

private:
    std::shared_ptr<platform::scene::Uniform> headingUniform_;
};

} // namespace clanktide
