#pragma once

#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Model/Match/FloorSawSnapshot.hpp"
#include "Platform/Scene/Node.hpp"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace clanktide {

// One pop-up floor saw as the arena shows it: a trim plate let into the floor, a slot with a
// sliding cover, four bolts, a yellow warning marking and up to thirteen lit blade parts (the disc
// and twelve teeth) whose outlines are exactly the polygons that cut. The node's own coordinates:
// the slot runs along x. The match places and turns it and hands it a snapshot every slice.
class FloorSawPresentation : public platform::scene::Node {
public:
    static constexpr std::size_t partCount = 13;

    FloorSawPresentation();
    static std::shared_ptr<FloorSawPresentation> make() { return std::make_shared<FloorSawPresentation>(); }

    // Shows one slice of the saw. Paths change only where a polygon changed; the light of every
    // metal part is then brought in line with the node's world rotation when that has changed.
    void apply(const FloorSawSnapshot& snapshot);

    const platform::scene::NodePtr& cover() const { return cover_; }
    const platform::scene::NodePtr& warning() const { return warning_; }
    const std::array<std::shared_ptr<WorldLitBlade>, partCount>& bladeParts() const { return bladeParts_; }
    const std::array<Polygon, partCount>& previousPolygons() const { return previousPolygons_; }
    // Every lit node of the saw: the trim and the cover, then the blade parts.
    const std::vector<platform::scene::NodePtr>& litMaterials();

private:
    platform::scene::NodePtr cover_;
    platform::scene::NodePtr warning_;
    std::array<std::shared_ptr<WorldLitBlade>, partCount> bladeParts_;
    std::array<Polygon, partCount> previousPolygons_;
    std::vector<platform::scene::NodePtr> litMaterials_;
    // The world rotation the lights were last set for; none before the first slice.
    std::optional<double> litRotation_;
};

} // namespace clanktide
