#pragma once

#include "ClanktideCore/Arena/ArenaLayout.hpp"
#include "ClanktideCore/Arena/StadiumLighting.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Texture.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace clanktide {

class WorldLitPlate;

// The arena's static art under the machines and hazards: the steel frame, a feathered apron, the
// deck floor with its markings, edge shading, rails with joints, bolts and hazard-striped
// corners, stadium seating with its lights, the service apron, the safety wall, the hazard
// mounts, the two spawn zones, slot covers and pit bays. It is built for one world size at a
// time and rebuilt whole when the size changes; only the 56 stadium lights change between
// layouts, so the node asks the renderer to keep the rest cached and marks the lights live.
// Main thread only.
class ArenaBackdrop : public platform::scene::Node {
public:
    using StadiumTeam = clanktide::StadiumTeam;
    using StadiumReaction = clanktide::StadiumReaction;

    static constexpr std::string_view nodeName = "arena-backdrop";
    static constexpr double floorOpacity = 0.84;

    // A light's node, its own team, its centre in world coordinates and its shimmer phase offset.
    struct StadiumLight {
        platform::scene::NodePtr node;
        StadiumTeam team = StadiumTeam::player;
        platform::geometry::Point center;
        double phase = 0;
    };

    ArenaBackdrop();
    static std::shared_ptr<ArenaBackdrop> make() { return std::make_shared<ArenaBackdrop>(); }

    // Clear-floor display: the floor is built at alpha 0.38 instead of 0.84. The scene sets the
    // floor node's alpha itself when this changes after a layout.
    bool clearFloor() const { return clearFloor_; }
    void setClearFloor(bool clear) { clearFloor_ = clear; }
    platform::geometry::Size builtSize() const { return builtSize_; }

    // Builds the art for a world size. Ignored for a size not above 280 × 220, not finite or above
    // 16,384 on a side, or equal to the built size.
    void layout(platform::geometry::Size size);

    static platform::geometry::Rect playfield(platform::geometry::Size size)
    {
        return ArenaLayout::playfield(size);
    }
    static ArenaLayout::SpawnPoints spawnPoints(platform::geometry::Size size)
    {
        return ArenaLayout::spawnPoints(size);
    }
    // The scene's backdrop child laid out for the scene's size, made and added when there is none.
    static std::shared_ptr<ArenaBackdrop> install(platform::scene::Scene& scene);

    // Stadium lights: once per frame, at match events, and when a match ends or resumes.
    void advanceLighting(double dt, bool reducedMotion);
    void react(StadiumReaction reaction, platform::geometry::Point at, StadiumTeam team);
    void setMatchIdle(bool idle);

    const StadiumLighting& lighting() const { return lighting_; }
    const std::vector<StadiumLight>& boundaryLights() const { return boundaryLights_; }
    const std::vector<StadiumLight>& crowdLights() const { return crowdLights_; }

    // The shadow texture all plates of a size share (baked on first use).
    static std::shared_ptr<const platform::scene::Texture> contactShadow(platform::geometry::Size plate);
    static size_t contactShadowCount();

private:
    using Rect = platform::geometry::Rect;
    using Point = platform::geometry::Point;
    using Color = platform::graphics::Color;

    // Shared pieces.
    std::shared_ptr<WorldLitPlate> addMetalPlate(Rect rect, Color base, double z, bool shadow);
    void addFastener(Point center, double radius, double z);
    void addLens(Point center, double diameter, double z);

    // The builders, in build order.
    void addFrame(Rect rect, Rect opening, Color color, double z);
    void addApron(Rect rect, Rect opening);
    void addFloor(Rect playfield);
    void addRecess(Rect playfield);
    void addRail(Rect rect, Rect inner);
    void addBoundaryLights(Rect playfield);
    void addStadium(Rect playfield);
    void addSeatingBand(Rect band, bool horizontal);
    void addCrowdLights(Rect band, bool horizontal);
    void addServiceApron(Rect playfield);
    void addSafetyWall(Rect wall);
    void addHazardMounts(Rect playfield, platform::geometry::Size size);
    void addSpawn(Point point, Point facing, bool player, double z);
    void addSlotCovers(Rect playfield);
    void addPitBays(Rect playfield);

    void refreshStadiumLights();

    bool clearFloor_ = false;
    platform::geometry::Size builtSize_{0, 0};
    std::vector<StadiumLight> boundaryLights_;
    std::vector<StadiumLight> crowdLights_;
    // Where the lights stand, for the big hit's nearest bar.
    std::vector<platform::geometry::Point> boundaryCenters_;
    StadiumLighting lighting_;
};

} // namespace clanktide
