#pragma once

#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace clanktide {

// The surface layer of a 2-D machine, "bot-surface-art": a crop to the main hull holding the
// rims, the sheen, the finish stripes and the main hull's wear marks. Built by
// `BotSurfaceArt::install`; its fields are the layer's state, read by the operations and tests.
// Layers are built, never copied (a copy would share the pooled marks), so `copy()` refuses it.
class SurfaceRig : public platform::scene::CropNode {
public:
    static constexpr int marksPerHull = 12;

    // One hull that takes wear marks: its outline (and box), and its pooled mark sprites.
    struct DamagePart {
        platform::geometry::Path hull;
        platform::geometry::Rect box;
        // The hull flattened once, so placing a mark tests containment without allocating.
        std::vector<std::vector<platform::geometry::Point>> outline;
        std::array<std::shared_ptr<platform::scene::SpriteNode>, marksPerHull> marks;
    };

    SurfaceRig() = default;

    // Drawing scale of the machine, at least 0.1.
    double detail = 1;
    std::shared_ptr<platform::scene::ShapeNode> rim;
    std::shared_ptr<platform::scene::ShapeNode> lightRim;
    std::shared_ptr<platform::scene::Uniform> lightX;
    std::shared_ptr<platform::scene::Uniform> lightY;
    // Last health fraction seen, 0…1.
    double health = 1;
    // Wear marks placed since the last full repair.
    int serial = 0;
    double finishDepth = 2.12;
    // Cap on how far a main-hull mark is pulled inward.
    std::optional<double> primaryDamageInsetLimit;
    // Per hull (index 0 the main hull, then the additional hulls in body-hull order).
    std::vector<int> markCursors;
    std::vector<DamagePart> damageParts;
    std::vector<std::shared_ptr<platform::scene::CropNode>> damageCrops;
    // Hulls still attached; none means all.
    std::optional<std::set<int>> activeHullIndices;
};

} // namespace clanktide
