#pragma once

#include "ClanktideCore/Machines/Drawing/DrawnMachine.hpp"
#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <memory>
#include <optional>
#include <string>

namespace clanktide {

class WorldLitPlate;

// Draws one machine, once, as a tree of plain scene nodes under a target node (the combatant
// node), in machine-local coordinates times `detail`, and hands back the handles of what the
// weapon cycle and the damage presentation move later. While a drawing exists the metal face's
// point scale is `detail`; it is restored when the drawing ends, however it ends.
//
// The kit below is public so that each element can be drawn and checked on its own; the machine
// drawings are built from it. Main thread only.
class MachineDrawing {
public:
    // Draws `kind` into `into`. A non-finite or non-positive detail stops the program.
    static DrawnMachine draw(platform::scene::Node& into, BotKind kind, double detail,
                             const std::optional<std::string>& edition);

    MachineDrawing(platform::scene::Node& into, BotKind kind, double detail,
                   std::optional<std::string> edition);
    MachineDrawing(const MachineDrawing&) = delete;
    MachineDrawing& operator=(const MachineDrawing&) = delete;

    const DrawnMachine& drawn() const { return drawn_; }
    DrawnMachine take() { return std::move(drawn_); }

    // The machines.
    void drawBlueprint(const BotBlueprint& blueprint);
    void drawKilnjaw();
    void drawSlagbar();
    void drawKeel();
    void drawDropforge();
    void drawWedge();

    // Wheels. Each takes the next drive wheel of the kind; one past the last stops the program.
    void addBlueprintWheel(const BotWheelSpec& spec);
    void addLegacyWheels();
    // A legacy wheel of diameter `diameter` centred at `at`, both already scaled.
    void addWheel(double diameter, platform::geometry::Point at);

    // The body outline (already scaled) and the identity tab just inside its rear edge.
    void addOutline(const platform::geometry::Path& path, platform::graphics::Color color, double z,
                    const std::string& name);
    // A rivet or a paint chip at a design point; the caller adds the node.
    platform::scene::NodePtr rivet(platform::geometry::Point point, platform::graphics::Color plate,
                                   double z) const;
    std::shared_ptr<platform::scene::ShapeNode> chip(platform::geometry::Point point,
                                                     platform::graphics::Color color, double z) const;
    // The hidden trail of the weapon's last swing; `path` is scaled and relative to `pivot`.
    void addWeaponTrail(const platform::geometry::Path& path, platform::geometry::Point pivot, double z);

    // A tread's damage mark: two scratches across `bounds`, hidden, inside the tread's crop. Its line
    // is 1.4 × the metal face's point scale, which is the detail while a drawing lives.
    static std::shared_ptr<platform::scene::ShapeNode> wheelDamageMark(platform::scene::CropNode& crop,
                                                                       platform::geometry::Rect bounds);

    // The flat colour a blueprint part is drawn in.
    static platform::graphics::Color partColor(BotKind kind, const BotPartSpec& part);
    // A hardware-face key number: the shortest text that reads back as the same value, with ".0"
    // on whole numbers.
    static std::string keyNumber(double value);

private:
    // A design-unit path, point or rectangle at the drawing scale.
    platform::geometry::Path scaled(const platform::geometry::Path& path) const;
    platform::geometry::Point scaled(platform::geometry::Point p) const
    {
        return {p.x * detail_, p.y * detail_};
    }
    platform::geometry::Rect scaled(platform::geometry::Rect r) const;
    double d(double designLength) const { return designLength * detail_; }

    // The three lit-metal recipes.
    std::shared_ptr<WorldLitPlate> plate(const platform::geometry::Path& path, platform::graphics::Color base,
                                         platform::graphics::Color streak, MetalFace::BrushAxis along,
                                         MetalProfile profile = MetalProfile::plate) const;
    std::shared_ptr<WorldLitPlate> plate(const platform::geometry::Path& path,
                                         platform::geometry::Rect bounds, platform::graphics::Color base,
                                         platform::graphics::Color streak, MetalFace::BrushAxis along,
                                         MetalProfile profile = MetalProfile::plate) const;
    platform::scene::NodePtr cap(double diameter, platform::graphics::Color color) const;
    platform::scene::NodePtr blade(const platform::geometry::Path& path) const;

    std::shared_ptr<platform::scene::SpriteNode> hardwareFace(FactoryArmor::Hardware face,
                                                              const std::string& key,
                                                              const platform::geometry::Path& path) const;
    // A legacy body: lit plate over `bounds`, primary armour panel "main" and the outline.
    void addLegacyBody(const platform::geometry::Path& path, platform::geometry::Rect bounds,
                       platform::graphics::Color base, platform::graphics::Color streak,
                       platform::graphics::Color tab, double outlineZ, const std::string& outlineName);
    // A weld seam of beads at design points.
    void addWeldBead(platform::geometry::Point at, double z);
    // The id of the drive wheel the next wheel stands for.
    std::string nextWheelID() const;
    // `MetalFace::shadowSprite` of the path, baked once per key: equal keys must mean equal shadows.
    std::shared_ptr<platform::scene::SpriteNode> cachedShadow(const std::string& key,
                                                              const platform::geometry::Path& path,
                                                              double alpha, double blur) const;

    platform::scene::Node& into_;
    BotKind kind_;
    double detail_;
    std::optional<std::string> edition_;
    MetalFace::PointScale pointScale_;
    DrawnMachine drawn_;
};

} // namespace clanktide
