#pragma once

#include "ClanktideCore/Model/Match/MechanicsPresentationSnapshot.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace clanktide {

// The flamethrower jets of both combatants. The match decides where a flame burns (its reach already
// cut back by whatever blocks it); each side's rig is a crop masked to exactly those polygons, with a
// glow and eleven shimmering tongues laid out along the jet inside it. Arena world coordinates.
class FlamePresentation : public platform::scene::Node {
public:
    static constexpr std::size_t tongueCount = 12; // the glow, then eleven textured tongues

    // One side's fire: the crop, its mask and what the jet was last worked out as.
    class PortRig : public platform::scene::CropNode {
    public:
        explicit PortRig(std::string name);

        const std::shared_ptr<platform::scene::ShapeNode>& materialMask() const { return materialMask_; }
        const std::array<std::shared_ptr<platform::scene::SpriteNode>, tongueCount>& tongues() const
        {
            return tongues_;
        }
        const PolygonList& polygons() const { return polygons_; }
        platform::geometry::Point source() const { return source_; }
        double heading() const { return heading_; }
        double length() const { return length_; }
        double width() const { return width_; }

    private:
        friend class FlamePresentation;
        void extinguish();

        std::shared_ptr<platform::scene::ShapeNode> materialMask_;
        std::array<std::shared_ptr<platform::scene::SpriteNode>, tongueCount> tongues_;
        PolygonList polygons_;
        platform::geometry::Point source_;
        double heading_ = 0;
        double length_ = 0;
        double width_ = 0;
    };

    FlamePresentation();
    static std::shared_ptr<FlamePresentation> make() { return std::make_shared<FlamePresentation>(); }

    // Shows or hides each side's flame; a new round id hides both first.
    void apply(const MechanicsPresentationSnapshot& snapshot, bool reducedMotion);
    // Moves the shimmer (not with reduced motion, nor for a dt that is not positive and finite)
    // and repaints the visible rigs.
    void advance(double dt, bool reducedMotion);
    // Hides everything and forgets the round.
    void reset();

    // The 128 × 32 tongue: its hot, opaque end at x = 0, so a tongue points along its own x axis.
    static const std::shared_ptr<const platform::scene::Texture>& tongueTexture();

    // The player's rig, then the opponent's.
    const std::array<std::shared_ptr<PortRig>, 2>& ports() const { return ports_; }
    std::optional<std::uint64_t> roundID() const { return roundID_; }
    double shimmer() const { return shimmer_; }

private:
    void paint(PortRig& rig, bool reducedMotion);

    std::array<std::shared_ptr<PortRig>, 2> ports_;
    std::optional<std::uint64_t> roundID_;
    double shimmer_ = 0;
};

} // namespace clanktide
