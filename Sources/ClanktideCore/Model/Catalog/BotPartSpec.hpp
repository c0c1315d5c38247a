#pragma once

#include "ClanktideCore/Model/Catalog/BotPartMotion.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"

#include <span>
#include <string>

namespace clanktide {

enum class BotPartRole { armor, frame, weapon, hub, accent };

// Picks a part's colours and travels with its damage records.
enum class BotPartMaterial { steel, darkSteel, titanium, rubber, accent, cuttingEdge };

// Where a part stands at one weapon phase: local points are scaled in y by `yScale`, turned by
// `rotation`, then moved to `position`.
struct BotPartPose {
    platform::geometry::Point position;
    double rotation = 0;
    double yScale = 1;
};

// One drawn part of a blueprint machine.
struct BotPartSpec {
    // Unique within its machine; damage geometry names a part by it.
    std::string id;
    BotPartRole role = BotPartRole::frame;
    BotPartMaterial material = BotPartMaterial::steel;
    // Outlines relative to `pivot`, at rest.
    PolygonList polygons;
    // Attachment point in the machine frame.
    platform::geometry::Point pivot;
    // Drawing height; higher parts lie on top.
    double zPosition = 0;
    BotPartMotion motion;
    // Whether the part is a hitting surface of the weapon.
    bool isDamaging = false;

    // How far through a stroke the weapon is: 0 at rest, 1 at full stroke halfway through.
    static double stroke(double phase);

    BotPartPose pose(double phase) const { return pose(phase, stroke(phase)); }
    // The pose with the phase's stroke already worked out, for posing many parts at once.
    BotPartPose pose(double phase, double stroke) const;

    // The part's polygons posed at the phase, in the machine frame.
    PolygonList polygonsAt(double phase) const;
    // Writes the posed polygons over `into`, one per polygon of the part, reusing their storage.
    void posePolygons(const BotPartPose& pose, std::span<Polygon> into) const;

    // The farthest any point of the part gets from the machine's centre over a whole cycle.
    double sweepRadius() const;
    // A bound on how far any point of the part moves per unit of phase.
    double maxPointSpeedPerPhase() const;
};

} // namespace clanktide
