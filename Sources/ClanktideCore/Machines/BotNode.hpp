#pragma once

#include "ClanktideCore/Machines/Drawing/DrawnMachine.hpp"
#include "ClanktideCore/Machines/Drawing/TreadRig.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Combat/MatchResources.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsSnapshot.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Geometry/Vector.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace clanktide {

class MachineRig;
class WorldLitPlate;

// How far the machine moved between two presentation steps: along its mean heading, and turned.
struct BotVisualMotion {
    double forwardDistance = 0;
    double headingDelta = 0;
    friend bool operator==(const BotVisualMotion&, const BotVisualMotion&) = default;
};

// The scene node of one fighting machine: the carrier of its combat state (hit points, weapon
// motor and cycle, boost and shield, the captured combat pose) and the root of its drawing (2-D
// art, surface layer, hit and shield presentation, damage presentation and, when the machine has
// one, its rendered 3-D rig). The match scene reads and writes the combat fields directly and
// calls `tickAttack` once per fight slice and `applyMechanics` and `advance` after every slice.
//
// Children are drawn in machine-local coordinates times `detail()`; the machine faces local +y at
// heading 0, and `zRotation()` is its heading. Built only by `make`; `copy()` refuses it.
// Main thread only.
class BotNode : public platform::scene::Node {
public:
    // Builds and draws the machine. A detail that is not finite or not above 0 stops the program.
    static std::shared_ptr<BotNode> make(BotKind kind, double detail, bool playsAsPlayer,
                                         std::optional<std::string> edition = {});
    ~BotNode() override;
    BotNode(const BotNode&) = delete;
    BotNode& operator=(const BotNode&) = delete;

    // Fixed at construction.
    BotKind kind() const { return kind_; }
    double detail() const { return detail_; }
    bool playsAsPlayer() const { return playsAsPlayer_; }
    const std::optional<std::string>& edition() const { return edition_; }
    // Null for the five legacy machines.
    const BotBlueprint* blueprint() const { return blueprint_; }

    // Combat state, read and written by the scene.
    double hp = 100;
    bool attacking = false;
    // Weapon motor spin-up, 0…1.
    double attackCharge = 0;
    // The weapon phase: a falling angle for spinners, the stroke position 0…1 for cycle weapons,
    // the hammer's swing angle for dropforge.
    double weaponAngle = 0;
    // Seconds into the current stroke of a cycle weapon or the hammer; 0 when idle.
    double hammerPhase = 0;
    double lastWeaponTime = -10;
    double lastSawTime = -10;
    double lastRamTime = -10;
    MatchResources resources;
    double tractionRecoveryUntil = 0;
    double driveAngularVelocity = 0;
    // The combat pose the scene captures every slice.
    WeaponPose pose;

    // One step of the weapon motor and cycle by dt × phaseRateScale seconds. Disabled, it only
    // clears the pose's live flag and hides the powered trails; a scale that is not a finite
    // number above 0, or a dt that is not finite, does nothing.
    void tickAttack(double dt, bool enabled, double phaseRateScale);
    // The weapon at rest for a new bout, the flash gone and the look refreshed.
    void resetAttack();
    bool weaponIsLive() const;
    // Body reach for contact sensing, weapon reach for spacing, and the ground contact ellipse,
    // all times detail.
    double touchReach() const;
    double weaponReach() const;
    platform::geometry::Size contactShadowSize() const;

    // The presentation step after every slice: shield, surface damage and lighting, flash fade,
    // tread scrolling, rig pose, upright hosts, lit metal. dt 0 settles the look without moving
    // time. `speed` has no effect.
    void advance(double dt, double speed = 0);
    // Takes the current position and heading as the last visual sample, so a jump shows no motion.
    void resetVisualMotion();
    // The heading; without a physics body a rig is re-posed at once.
    void setZRotation(double radians) override;

    // Starts the hit flash of one hit: the point and direction in the parent's coordinates (the
    // parent being unrotated and unscaled, as the arena and garage are), the HP damage and the
    // component damage when there is one.
    void showHitFlash(std::optional<platform::geometry::Point> at,
                      std::optional<platform::geometry::Vector> direction, double damage,
                      std::optional<double> mechanicalDamage);
    // Presents this machine's systems snapshot: lift, treads, detached parts, the seized weapon
    // and the flame nozzle. Snapshots of the other slot or another machine are ignored; only what
    // changed is redone.
    void applyMechanics(const CombatantSystemsSnapshot& snapshot, std::uint64_t roundID);

    // The chassis hulls as closed paths at the drawing scale: blueprint hulls (body hulls, then
    // one per wheel), or a legacy machine's occlusion hulls.
    std::vector<platform::geometry::Path> chassisPaths() const;
    // The union of their bounding boxes; null without paths.
    platform::geometry::Rect chassisExtent() const;

    // Presentation steps, public for the scene and for tests.
    void updateShieldPresentation();
    void updateAttachedSurface();
    void hidePoweredTrails();
    void applySeizedPhase(double phase);
    // Each hull shrunk to 0.88 about its vertex mean, joined and dashed 4 on, 3 off (× detail).
    platform::geometry::Path shieldRimPath(std::span<const platform::geometry::Path> hulls) const;
    // A small shield hexagon at the first spot of the largest hull that holds a 10 × 12 box;
    // empty when no hull does.
    platform::geometry::Path shieldGlyphPath(std::span<const platform::geometry::Path> hulls) const;

    // Presentation state.
    double lift() const { return lift_; }
    bool airborne() const { return airborne_; }
    platform::geometry::Point groundShadowOffset() const { return groundShadowOffset_; }
    const std::vector<platform::scene::NodePtr>& wearPanels() const { return wearPanels_; }
    std::optional<platform::geometry::Point> visualPosition() const { return visualPosition_; }
    double visualHeading() const { return visualHeading_; }
    BotVisualMotion visualMotion() const { return visualMotion_; }
    bool reducedMotion() const { return reducedMotion_; }
    const std::shared_ptr<MachineRig>& rig3D() const { return rig3D_; }

    // Drawing handles.
    const platform::scene::NodePtr& weaponSpin() const { return drawn_.weaponSpin; }
    const platform::scene::NodePtr& weaponShadow() const { return drawn_.weaponShadow; }
    const platform::scene::NodePtr& weaponTrail() const { return drawn_.weaponTrail; }
    double spinRadians() const { return drawn_.spinRadians; }
    const std::vector<std::shared_ptr<platform::scene::ShapeNode>>& drumTeeth() const { return drumTeeth_; }
    const platform::scene::NodePtr& drumRibs() const { return drumRibs_; }
    const std::vector<std::shared_ptr<platform::scene::SpriteNode>>& drumBands() const
    {
        return drawn_.drumBands;
    }
    std::optional<double> lastDrumPhase() const { return lastDrumPhase_; }
    const platform::scene::NodePtr& toothGhost() const { return toothGhost_; }
    const platform::scene::NodePtr& toothStreak() const { return toothStreak_; }
    const std::vector<BlueprintRig>& blueprintRigs() const { return drawn_.blueprintRigs; }
    const std::unordered_map<std::string, platform::scene::NodePtr>& partNodes() const
    {
        return drawn_.partNodes;
    }
    const std::unordered_map<std::string, platform::scene::NodePtr>& damagingPartNodes() const
    {
        return drawn_.damagingPartNodes;
    }
    const std::unordered_map<BotDamagePartRef, std::vector<platform::scene::NodePtr>>& polygonNodes() const
    {
        return drawn_.polygonNodes;
    }
    const std::vector<TreadRig>& treadRigs() const { return drawn_.treadRigs; }
    const std::vector<platform::scene::NodePtr>& screenHosts() const { return drawn_.screenHosts; }
    const platform::scene::NodePtr& surfaceDetail() const { return surfaceDetail_; }
    const std::vector<platform::scene::NodePtr>& litMaterials() const { return litMaterials_; }

    // Hit, shield and damage presentation nodes.
    const std::shared_ptr<platform::scene::CropNode>& hitPresentation() const { return hitPresentation_; }
    const std::shared_ptr<platform::scene::ShapeNode>& hitMask() const { return hitMask_; }
    const std::shared_ptr<platform::scene::ShapeNode>& flashOutline() const { return flashOutline_; }
    const std::shared_ptr<platform::scene::SpriteNode>& flashContact() const { return flashContact_; }
    const std::shared_ptr<platform::scene::ShapeNode>& shieldRim() const { return shieldRim_; }
    const std::shared_ptr<platform::scene::ShapeNode>& shieldGlyph() const { return shieldGlyph_; }
    const std::shared_ptr<platform::scene::ShapeNode>& flameNozzle() const { return flameNozzle_; }
    const std::vector<std::shared_ptr<platform::scene::ShapeNode>>& primaryFailureMarks() const
    {
        return primaryFailureMarks_;
    }
    double flashRemaining() const { return flashRemaining_; }
    double flashStrength() const { return flashStrength_; }
    bool flashHasContact() const { return flashHasContact_; }
    double lastFlashHP() const { return lastFlashHP_; }
    double shieldAlpha() const { return shieldAlpha_; }
    std::optional<std::uint64_t> presentationRoundID() const { return presentationRoundID_; }
    const std::unordered_set<std::string>& presentedDetachments() const { return presentedDetachments_; }
    std::optional<double> presentedFailedPhase() const { return presentedFailedPhase_; }

    // A legacy machine's measures in local units (blueprints carry their own), and its spinner's
    // rate at full charge, radians per second. A blueprint machine stops the program.
    struct LegacyMeasures {
        double touchReach = 0;
        double weaponReach = 0;
        platform::geometry::Size contactShadow;
        double mass = 0;
        double spinRadians = 0;
    };
    static const LegacyMeasures& legacyMeasures(BotKind kind);

private:
    BotNode(BotKind kind, double detail, bool playsAsPlayer, std::optional<std::string> edition);
    void construct();

    // Construction steps.
    void installBody();
    void installHitPresentation(std::span<const platform::geometry::Path> paths,
                                std::span<const platform::geometry::Path> armorHulls);
    void installShieldPresentation(platform::scene::CropNode& crop,
                                   std::span<const platform::geometry::Path> armorHulls);
    void installComponentPresentation();
    void mountPrimaryDamage();
    std::vector<platform::geometry::Path> armorHulls(const std::vector<int>* indices) const;
    void installRig();

    // Weapon cycle.
    void updateMotor(double step);
    void poseBlueprintRigs(double phase);
    void cutDrum(double phase);
    void stepLegacySpinner(double s, double a0);
    void stepHammer(double s);
    void stepTrail(double s, double a0);

    // Presentation.
    void relight();
    void scrollTreads();
    void restartTreads();
    void applyTreads(const CombatantSystemsSnapshot& snapshot);
    void applyDetachments(const CombatantSystemsSnapshot& snapshot);

    BotKind kind_;
    double detail_;
    bool playsAsPlayer_;
    std::optional<std::string> edition_;
    const BotBlueprint* blueprint_;

    DrawnMachine drawn_;
    std::vector<std::shared_ptr<platform::scene::ShapeNode>> drumTeeth_;
    platform::scene::NodePtr drumRibs_;
    std::optional<double> lastDrumPhase_;
    PolygonList drumPolygons_;
    platform::scene::NodePtr toothGhost_;
    platform::scene::NodePtr toothStreak_;

    double lift_ = 0;
    bool airborne_ = false;
    platform::geometry::Point groundShadowOffset_;
    std::vector<platform::scene::NodePtr> wearPanels_;
    platform::scene::NodePtr surfaceDetail_;
    std::vector<platform::scene::NodePtr> litMaterials_;
    // The lit metal sorted once: plates relight themselves, caps and blades take their heading.
    std::vector<WorldLitPlate*> litPlates_;
    std::vector<platform::scene::Node*> litHeadings_;
    std::shared_ptr<MachineRig> rig3D_;
    std::optional<platform::geometry::Point> visualPosition_;
    double visualHeading_ = 0;
    BotVisualMotion visualMotion_;
    bool reducedMotion_ = false;

    std::shared_ptr<platform::scene::CropNode> hitPresentation_;
    std::shared_ptr<platform::scene::ShapeNode> hitMask_;
    std::shared_ptr<platform::scene::ShapeNode> flashOutline_;
    std::shared_ptr<platform::scene::SpriteNode> flashContact_;
    std::shared_ptr<platform::scene::ShapeNode> shieldRim_;
    std::shared_ptr<platform::scene::ShapeNode> shieldGlyph_;
    std::shared_ptr<platform::scene::ShapeNode> flameNozzle_;
    std::vector<std::shared_ptr<platform::scene::ShapeNode>> primaryFailureMarks_;
    double flashRemaining_ = 0;
    double flashStrength_ = 1;
    bool flashHasContact_ = false;
    double lastFlashHP_ = 100;
    double shieldAlpha_ = 0;
    std::optional<std::uint64_t> presentationRoundID_;
    std::unordered_set<std::string> presentedDetachments_;
    std::optional<double> presentedFailedPhase_;
};

} // namespace clanktide
