/*
 * Builds a machine's node tree and turns attack input and time into weapon motion, lighting,
 * damage display and, where there is one, a 3-D rig. Machines with a blueprint take measures and
 * mechanism from it; the others use the tables and the special steps here. tickAttack moves
 * attackCharge, hammerPhase and weaponAngle, which the liveness test, the 2-D drawing and the rig
 * read. advance compares position and heading with the last sample to scroll treads and pose the
 * rig, then stores the new sample. Nodes come from make, which builds the tree after the
 * constructor.
 */
#include "ClanktideCore/Machines/BotNode.hpp"

#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/MotionSettings.hpp"
#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace clanktide {

using platform::geometry::AffineTransform;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;

namespace {

constexpr double pi = std::numbers::pi;

// Weapon motor rates, attack charge per second.
struct Motor {
    // At 1.85 a second kilnjaw is at full charge after about 0.54 s; at 0.91 it needs about 1.1 s
    // to run down.
    double spinUp = 0;
    double spinDown = 0;
};

// A table keyed by machine, filled once; a machine left out stops the program on first use.
template <class T, std::size_t N>
const T& entry(const std::array<std::optional<T>, N>& table, BotKind kind, std::string_view name)
{
    if (kind.index() >= N || !table[kind.index()]) missingMachine(name, kind);
    return *table[kind.index()];
}

// The weapon motor of every machine; none for the hammer and the two stroke-only weapons.
const std::optional<Motor>& motor(BotKind kind)
{
    static const auto table = [] {
        std::array<std::optional<std::optional<Motor>>, BotKind::count> t;
        // The parameter has the type of the inner optional, so nullopt still fills the outer one:
        // the machine is listed, but has no motor. Only a machine never set here counts as
        // missing.
        auto set = [&](BotKind k, std::optional<Motor> m) { t[k.index()] = m; };
        set(BotKind::kilnjaw, Motor{1.85, 0.91});
        set(BotKind::slagbar, Motor{1.32, 0.72});
        set(BotKind::keel, Motor{2.1, 0.96});
        set(BotKind::dropforge, std::nullopt);
        set(BotKind::wedge, Motor{5, 5});
        set(BotKind::brasscap, Motor{1.05, 0.54});
        set(BotKind::triarch, Motor{1.24, 0.68});
        set(BotKind::redshift, Motor{1.56, 0.78});
        set(BotKind::splitjaw, Motor{1.68, 0.84});
        set(BotKind::rivet, Motor{1.42, 0.76});
        set(BotKind::jackknife, std::nullopt);
        set(BotKind::mandible, std::nullopt);
        set(BotKind::sawbridge, Motor{2.15, 1.1});
        set(BotKind::compass, Motor{2.35, 1.15});
        set(BotKind::razorwake, Motor{1.92, 0.91});
        return t;
    }();
    return entry(table, kind, "weapon motors");
}

} // namespace

// The legacy machines' measures, in local units; blueprints carry their own.
const BotNode::LegacyMeasures& BotNode::legacyMeasures(BotKind kind)
{
    static const auto table = [] {
        std::array<std::optional<LegacyMeasures>, BotKind::count> t;
        t[BotKind{BotKind::kilnjaw}.index()] = LegacyMeasures{30, 58, {86, 52}, 1.2, 6 * pi};
        t[BotKind{BotKind::slagbar}.index()] = LegacyMeasures{36, 58, {92, 48}, 1.05, 4 * pi};
        t[BotKind{BotKind::keel}.index()] = LegacyMeasures{28, 53, {70, 64}, 1.05, 6 * pi};
        t[BotKind{BotKind::dropforge}.index()] = LegacyMeasures{32, 48, {78, 70}, 1.05, 0};
        t[BotKind{BotKind::wedge}.index()] = LegacyMeasures{34, 30, {84, 56}, 1.2, 0};
        return t;
    }();
    return entry(table, kind, "legacy measures");
}

namespace {

// A blueprint mechanism either spins at a rate (radians per second at full charge) or strikes in
// cycles of a length (seconds).
struct MechanismConstants {
    // 10 radians a second is about 1.6 turns.
    double spinRate = 0;
    double cycle = 0;
};

const MechanismConstants& mechanismConstants(BotMechanism mechanism)
{
    static const std::array<std::optional<MechanismConstants>, BotMechanism::count> table = [] {
        std::array<std::optional<MechanismConstants>, BotMechanism::count> t;
        auto spin = [&](BotMechanism m, double rate) { t[m.index()] = MechanismConstants{rate, 0}; };
        auto cycle = [&](BotMechanism m, double length) { t[m.index()] = MechanismConstants{0, length}; };
        spin(BotMechanism::shellSpinner, 10);
        spin(BotMechanism::triRotor, 8);
        spin(BotMechanism::overheadBar, 12);
        spin(BotMechanism::verticalFlywheel, 18);
        spin(BotMechanism::verticalBeater, 20);
        cycle(BotMechanism::liftingPlate, 0.72);
        cycle(BotMechanism::closingJaws, 0.8);
        cycle(BotMechanism::sweepingSaws, 1.1);
        spin(BotMechanism::offsetSaw, 22);
        spin(BotMechanism::undercutter, 14);
        return t;
    }();
    const auto& entry = table[mechanism.index()];
    if (!entry) modelFailure("no weapon constants for mechanism " + std::string(mechanism.rawValue()));
    return *entry;
}

// Dropforge's hammer: one swing, and the arm's travel.
constexpr double hammerSwing = 0.48;
constexpr double hammerRest = -0.9;
constexpr double hammerTravel = 1.8;
// Below this charge a spinner's weapon stands still.
constexpr double spinThreshold = 0.02;

double checkedDetail(BotKind kind, double detail)
{
    // Runs in the constructor's initialiser list, so a zero, negative or NaN detail stops the
    // machine before anything is scaled by it.
    if (!std::isfinite(detail) || detail <= 0)
        modelFailure("BotNode detail must be finite and above 0; " + std::string(kind.rawValue()) + " got " +
                     std::to_string(detail));
    return detail;
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The heading uniform of a lit cap or blade; null for a blade without one and anything else.
const std::shared_ptr<platform::scene::Uniform>& headingUniformOf(Node& node)
{
    // A static empty pointer, because the function returns a reference that has to outlive the
    // call.
    static const std::shared_ptr<platform::scene::Uniform> none;
    if (auto* cap = node.as<WorldLitCap>()) return cap->headingUniform();
    if (auto* blade = node.as<WorldLitBlade>()) return blade->headingUniform();
    return none;
}

} // namespace

// Construction ---------------------------------------------------------------------------------

BotNode::BotNode(BotKind kind, double detail, bool playsAsPlayer, std::optional<std::string> edition)
    : kind_(kind), detail_(checkedDetail(kind, detail)), playsAsPlayer_(playsAsPlayer),
      edition_(std::move(edition)), blueprint_(kind.blueprint())
{
}

BotNode::~BotNode() = default;

std::shared_ptr<BotNode> BotNode::make(BotKind kind, double detail, bool playsAsPlayer,
                                       std::optional<std::string> edition)
{
    // The node is already owned by a shared_ptr when construct() starts to add children to it.
    std::shared_ptr<BotNode> node(new BotNode(kind, detail, playsAsPlayer, std::move(edition)));
    node->construct();
    return node;
}

// The order matters. Drawing comes first, the surface layer needs the drawn body, the lookups by
// name need all the nodes, and the rig comes last because it moves the children into a hidden
// group.
void BotNode::construct()
{
    setName(std::string(kind_.rawValue()));
    setZPosition(10);

    drawn_ = MachineDrawing::draw(*this, kind_, detail_, edition_);
    installBody();

    // The surface layer sits just above the armour it dresses.
    surfaceDetail_ = Node::make();
    surfaceDetail_->setName("surface-detail");
    double surfaceZ = 3.1;
    // An armour top at 3.4 gives 3.45. A blueprint without armour parts gets 3.05, and machines
    // without a blueprint keep 3.1.
    if (blueprint_) {
        std::optional<double> highest;
        for (const BotPartSpec& part : blueprint_->armorParts())
            highest = std::max(highest.value_or(part.zPosition), part.zPosition);
        surfaceZ = highest ? *highest + 0.05 : 3.05;
    }
    surfaceDetail_->setZPosition(surfaceZ);
    addChild(surfaceDetail_);

    const std::vector<Path> chassis = chassisPaths();
    std::vector<Path> body = chassis;
    // The chassis paths end with one for each wheel; those are cut off so that surface art covers
    // the body only. The minimum keeps the unsigned subtraction from wrapping.
    if (blueprint_) body.resize(body.size() - std::min(body.size(), blueprint_->wheels().size()));
    if (!body.empty())
        BotSurfaceArt::install(*surfaceDetail_, kind_.rawValue(), body.front(), detail_,
                               std::span<const Path>(body).subspan(1), false);
    // Comes after the layer's height is set, which the mount subtracts.
    mountPrimaryDamage();

    const std::vector<Path> armor = blueprint_ ? armorHulls(nullptr) : body;
    installHitPresentation(chassis, armor);
    installComponentPresentation();

    wearPanels_ = childNodes("//ablative-*");
    litMaterials_ = MetalFace::lightingNodes(*this);
    // The two lists hold raw pointers. They stay valid because litMaterials_ keeps the same nodes
    // alive, so the three have to change together.
    for (const NodePtr& node : litMaterials_) {
        if (auto* plate = node->as<WorldLitPlate>())
            litPlates_.push_back(plate);
        else if (headingUniformOf(*node))
            litHeadings_.push_back(node.get());
    }
    if (kind_ == BotKind::kilnjaw) {
        for (int i = 0; i < 3; ++i)
            if (auto tooth = childNodeAs<ShapeNode>("//drum-tooth-" + std::to_string(i)))
                drumTeeth_.push_back(std::move(tooth));
        drumRibs_ = childNode("//drum-axle-ribs");
    } else if (kind_ == BotKind::slagbar) {
        toothGhost_ = childNode("//tooth-ghost");
        toothStreak_ = childNode("//tooth-streak");
    }
    // Lights the machine once now, so that it is right before the first advance.
    relight();
    installRig();
}

void BotNode::mountPrimaryDamage()
{
    // Looks for the armour part that shows the first hull, then the highest lit plate on that
    // part, and mounts the main wear marks just above it. When a link in this chain is missing,
    // nothing is mounted and the surface art stays as installed.
    if (!blueprint_ || blueprint_->hulls().empty()) return;
    const Polygon& firstHull = blueprint_->hulls().front();
    const std::vector<BotPartSpec> armor = blueprint_->armorParts();
    const BotPartSpec* found = nullptr;
    for (const BotPartSpec& part : armor) {
        // Polygons are compared for exact equality, so the hull and the part in its rest pose must
        // be made of the same numbers.
        const PolygonList posed = part.polygonsAt(0);
        if (std::find(posed.begin(), posed.end(), firstHull) != posed.end()) {
            found = &part;
            break;
        }
    }
    if (!found) return;
    auto partNode = drawn_.partNodes.find(found->id);
    if (partNode == drawn_.partNodes.end()) return;
    std::optional<double> plateZ;
    for (const NodePtr& child : partNode->second->children())
        if (child->is<WorldLitPlate>())
            plateZ = std::max(plateZ.value_or(child->zPosition()), child->zPosition());
    if (!plateZ) return;

    // Brasscap's shell spins over its body: its wear marks stay clear of the shell's rim.
    std::optional<double> maximumInset;
    if (kind_ == BotKind::brasscap) {
        for (const BotPartSpec& part : armor) {
            // Only spinning parts that lie above the plate can cover the marks.
            if (part.zPosition <= found->zPosition || part.motion.kind() != BotPartMotion::Kind::spin)
                continue;
            double toOutline = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0, n = firstHull.size(); i < n; ++i) {
                const Point a = firstHull[i], b = firstHull[(i + 1) % n];
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double length2 = dx * dx + dy * dy;
                // t is where the pivot falls along the edge, held to 0..1 so that the nearest
                // point stays on it. For the edge (0, 0) to (10, 0) and a pivot at (4, 3), t is
                // 0.4 and the distance 3. An edge without length counts as its first point.
                double t =
                    length2 > 0 ? ((part.pivot.x - a.x) * dx + (part.pivot.y - a.y) * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                toOutline = std::min(
                    toOutline, std::hypot(part.pivot.x - (a.x + t * dx), part.pivot.y - (a.y + t * dy)));
            }
            // The farthest point from the pivot is the radius the part sweeps as it turns.
            double farthest = 0;
            for (const Polygon& polygon : part.polygons)
                for (Point p : polygon)
                    farthest = std::max(farthest, std::hypot(p.x, p.y));
            const double margin = toOutline - farthest;
            // Half the free ring, in node units, is the most the marks may reach inwards. An
            // outline 40 away and a radius of 34 at detail 1.5 give 0.5 × 1.5 × 6 = 4.5. The
            // smallest value over all such parts wins, and a part without a free ring sets no
            // limit.
            if (margin > 0)
                maximumInset =
                    std::min(maximumInset.value_or(0.5 * detail_ * margin), 0.5 * detail_ * margin);
        }
    }
    // Heights add up from parent to child, so the surface layer's own height is taken off again.
    BotSurfaceArt::mountPrimaryDamage(
        *surfaceDetail_, partNode->second->zPosition() + *plateZ + 0.05 - surfaceDetail_->zPosition(),
        maximumInset);
}

std::vector<Path> BotNode::armorHulls(const std::vector<int>* indices) const
{
    // Returns the body hulls that are also armour, scaled to node units. Null means all of them; a
    // list of indices keeps its own order and may hold negative or too large values, which are
    // passed over. Without a blueprint the result is empty.
    std::vector<Path> out;
    if (!blueprint_) return out;
    const PolygonList& hulls = blueprint_->hulls();
    // The blueprint's hulls end with the wheels, which are never armour here.
    const std::size_t bodyCount = hulls.size() - std::min(hulls.size(), blueprint_->wheels().size());
    PolygonList armor;
    for (const BotPartSpec& part : blueprint_->armorParts())
        for (Polygon& polygon : part.polygonsAt(0))
            armor.push_back(std::move(polygon));
    auto consider = [&](std::size_t i) {
        if (i >= bodyCount) return;
        if (std::find(armor.begin(), armor.end(), hulls[i]) == armor.end()) return;
        out.push_back(ContactGeometry::path(hulls[i]).transformed(AffineTransform::scale(detail_, detail_)));
    };
    if (indices) {
        for (int i : *indices)
            if (i >= 0) consider(static_cast<std::size_t>(i));
    } else {
        for (std::size_t i = 0; i < bodyCount; ++i)
            consider(i);
    }
    return out;
}

void BotNode::installRig()
{
    // Without a rig the function leaves the tree alone, and the 2-D drawing stays visible.
    std::shared_ptr<MachineRig> rig = MachineRig::make(kind_, detail_);
    if (!rig) return;
    // The rig shows the machine; the 2-D drawing stays for the hit presentation's outline.
    auto parts = Node::make();
    parts->setName("mechanical-parts");
    parts->setHidden(true);
    // A copy, because taking children away changes the list being walked.
    const std::vector<NodePtr> current = children();
    for (const NodePtr& child : current) {
        // Stays outside the hidden group, since a hidden parent would hide the hit flash as well.
        if (child->name() == "hit-presentation") continue;
        child->removeFromParent();
        parts->addChild(child);
    }
    addChild(parts);
    addChild(rig);
    rig3D_ = std::move(rig);
    // Posed at once, so that the rig does not show a default pose until the first advance.
    rig3D_->pose(zRotation(), weaponAngle, weaponAngle, 0, lift_, false);
}

// Weapon cycle ---------------------------------------------------------------------------------

void BotNode::updateMotor(double step)
{
    const std::optional<Motor>& rates = motor(kind_);
    // The hammer and the stroke weapons leave here with their charge untouched.
    if (!rates) return;
    const double s = std::max(step, 0.0);
    // The charge stays within 0..1. For kilnjaw 0.1 s of attack adds 0.185, and a negative step
    // changes nothing.
    attackCharge = attacking ? std::min(attackCharge + s * rates->spinUp, 1.0)
                             : std::max(attackCharge - s * rates->spinDown, 0.0);
}

void BotNode::tickAttack(double dt, bool enabled, double phaseRateScale)
{
    // Switched off, the weapon freezes: charge, phase and angle are kept and go on from there
    // later. Only the live flag and the trails are cleared.
    if (!enabled) {
        pose.live = false;
        hidePoweredTrails();
        return;
    }
    // A bad number leaves the whole state as it was. A negative dt does pass, and the steps below
    // count it as no time.
    if (!std::isfinite(phaseRateScale) || phaseRateScale <= 0 || !std::isfinite(dt)) return;
    const double s = dt * phaseRateScale;
    // The angle before the step tells below whether anything moved and how far.
    const double a0 = weaponAngle;

    if (blueprint_) {
        const BotMechanism mechanism = blueprint_->mechanism();
        const MechanismConstants& m = mechanismConstants(mechanism);
        // A mechanism without a cycle length is a spinner.
        if (m.cycle <= 0) {
            updateMotor(s);
            // At full charge and 10 radians a second, 0.1 s turns the weapon by -1 radian. The
            // angle is not wrapped and keeps falling.
            if (attackCharge > spinThreshold) weaponAngle -= std::max(s, 0.0) * attackCharge * m.spinRate;
        } else {
            // Sawbridge's saws keep their motor; the other strokes are all or nothing.
            const bool motorRuns = mechanism == BotMechanism::sweepingSaws;
            if (motorRuns) updateMotor(s);
            const double c = m.cycle;
            bool moved = false;
            // A finished stroke is held at its full phase until this call takes it back to 0, and
            // the next one starts with the call after, if the attack is still on. A stroke once
            // begun runs to its end even when attacking goes off.
            if (hammerPhase >= c) {
                hammerPhase = 0;
                weaponAngle = 0;
                if (!motorRuns) attackCharge = 0;
            } else if (hammerPhase == 0 && attacking) {
                // The small extra keeps the phase above 0 even for a step of 0 s, since exactly 0
                // means at rest.
                hammerPhase = s < 0 ? 1e-6 : std::min(s + 1e-6, c);
                moved = true;
            } else if (hammerPhase > 0) {
                hammerPhase = std::min(hammerPhase + std::max(s, 0.0), c);
                moved = true;
            }
            if (moved) {
                const double phase = hammerPhase / c;
                // The strokes use the angle as a fraction of the cycle: 0.36 s into the lifting
                // plate's 0.72 s gives 0.5.
                weaponAngle = std::isfinite(phase) ? std::clamp(phase, 0.0, 1.0) : 0;
                if (!motorRuns) attackCharge = 1;
            }
        }
        // The parts are posed anew only when the angle changed. No trail is stepped on this path.
        if (weaponAngle != a0) poseBlueprintRigs(weaponAngle);
        return;
    }

    if (kind_ == BotKind::dropforge)
        stepHammer(s);
    else
        stepLegacySpinner(s, a0);
    stepTrail(s, a0);
}

void BotNode::stepLegacySpinner(double s, double a0)
{
    updateMotor(s);
    // A negative step never turns the weapon backwards.
    if (attackCharge > spinThreshold) weaponAngle -= std::max(s, 0.0) * attackCharge * drawn_.spinRadians;
    const NodePtr& spin = drawn_.weaponSpin;
    if (kind_ == BotKind::kilnjaw) {
        // The drum is redrawn rather than turned.
        if (spin) spin->setZRotation(0);
        // New tooth outlines are made only when the phase differs from the last one cut.
        if (!lastDrumPhase_ || *lastDrumPhase_ != weaponAngle) {
            cutDrum(weaponAngle);
            lastDrumPhase_ = weaponAngle;
        }
        const double a = weaponAngle;
        // The bands sit a third of a turn apart. Sine moves a band across the drum and cosine
        // tells how far it faces up: at angle 0 it is centred at full height, with an alpha of
        // 0.12 that grows to 0.34 at full charge. On the far side cosine is negative and the band
        // fades out, while its height never falls below 0.15.
        for (std::size_t i = 0; i < drawn_.drumBands.size(); ++i) {
            const double angle = static_cast<double>(i) * 2 * pi / 3 + a;
            const double sn = std::sin(angle), cs = std::cos(angle);
            auto& band = drawn_.drumBands[i];
            band->setPosition({band->position().x, sn * 8 * detail_});
            band->setYScale(std::max(std::abs(cs), 0.15));
            band->setAlpha(std::max(cs, 0.0) * (attackCharge * 0.22 + 0.12));
        }
    } else if (spin) {
        spin->setZRotation(weaponAngle);
    }
    if (kind_ == BotKind::slagbar) {
        const bool still = MotionSettings::reduceMotion();
        if (toothGhost_) {
            toothGhost_->setAlpha(still ? 0 : attackCharge * 0.18);
            // The turn is the angle covered in this step, positive because the weapon angle falls,
            // and capped so that a long frame does not throw the ghost far from the tooth.
            toothGhost_->setZRotation(std::clamp(a0 - weaponAngle, -0.35, 0.35));
        }
        if (toothStreak_) toothStreak_->setAlpha(still ? 0 : attackCharge * 0.35);
    }
    if (spin && drawn_.weaponShadow) {
        // The shadow falls down and to the right on screen whatever the heading.
        const double h = zRotation(), d = detail_;
        const Point at = spin->position();
        drawn_.weaponShadow->setZRotation(spin->zRotation());
        // This is the fixed offset (2d, -3d) turned back by the heading, since positions here are
        // in the machine's own axes. Heading 0 gives (2d, -3d) and pi/2 gives (-3d, -2d), which
        // lands on the same place on screen.
        drawn_.weaponShadow->setPosition({at.x + 2 * d * std::cos(h) - 3 * d * std::sin(h),
                                          at.y - 3 * d * std::cos(h) - 2 * d * std::sin(h)});
    }
}

void BotNode::stepHammer(double s)
{
    // A starting step sets the swing going and advances it at once by the same step.
    if (attacking && hammerPhase == 0) hammerPhase = 0.0001;
    double angle = hammerRest;
    // The attack flag only starts a swing; from then on time alone carries it to the end, where
    // the phase and the angle drop back to rest.
    if (hammerPhase > 0) {
        hammerPhase += std::max(s, 0.0);
        if (hammerPhase >= hammerSwing)
            hammerPhase = 0;
        else
            angle = std::min(hammerPhase / hammerSwing, 1.0) * hammerTravel + hammerRest;
    }
    weaponAngle = angle;
    if (drawn_.weaponSpin) drawn_.weaponSpin->setZRotation(angle);
}

void BotNode::stepTrail(double s, double a0)
{
    const NodePtr& trail = drawn_.weaponTrail;
    if (!trail) return;
    const double delta = std::abs(weaponAngle - a0);
    // The trail lies at the angle before the step and grows stronger with the turn, up to 0.22
    // from 0.1 radian on.
    trail->setZRotation(a0);
    trail->setAlpha(std::min(delta * 2.2, 0.22));
    // A turn above 0.5 is taken for a jump, such as the hammer falling back from near 0.9 to -0.9,
    // which must not leave a streak.
    trail->setHidden(MotionSettings::reduceMotion() || s <= 0 || delta < 0.001 || delta > 0.5);
}

void BotNode::cutDrum(double phase)
{
    // Fills a member list that is used again for each cut.
    KilnjawShape::cuttingPolygons(phase, drumPolygons_);
    // A tooth missing from either list is left out instead of being read past its end.
    const std::size_t n = std::min(drumTeeth_.size(), drumPolygons_.size());
    for (std::size_t i = 0; i < n; ++i) {
        Path path;
        const Polygon& tooth = drumPolygons_[i];
        for (std::size_t k = 0; k < tooth.size(); ++k) {
            const Point p{tooth[k].x * detail_, (tooth[k].y - 44) * detail_};
            if (k == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        path.close();
        drumTeeth_[i]->setPath(std::move(path));
    }
    // The ribs shrink as the drum turns, between full height and 0.35 of it.
    if (drumRibs_) drumRibs_->setYScale(std::abs(std::cos(phase)) * 0.65 + 0.35);
}

void BotNode::poseBlueprintRigs(double phase)
{
    // One phase yields both inputs, and each part's own motion picks what it needs. Positions are
    // scaled by the detail; angles and the y scale are not.
    const double stroke = BotPartSpec::stroke(phase);
    for (const BlueprintRig& rig : drawn_.blueprintRigs) {
        const BotPartPose p = rig.part.pose(phase, stroke);
        rig.node->setPosition({p.position.x * detail_, p.position.y * detail_});
        rig.node->setZRotation(p.rotation);
        rig.node->setXScale(1);
        rig.node->setYScale(p.yScale);
    }
}

bool BotNode::weaponIsLive() const
{
    if (blueprint_) return blueprint_->mechanism().isLive(attacking, attackCharge, weaponAngle);
    switch (kind_) {
    case BotKind::wedge:
        return attacking;
    case BotKind::dropforge: {
        // The hammer can hit from 0.168 s to 0.36 s of its swing, which is from -0.27 to 0.45
        // radians.
        const double r = hammerPhase / hammerSwing;
        return r > 0.35 && r < 0.75;
    }
    default:
        // The charge alone is not enough: a weapon still running down after the attack ends is no
        // longer live. From rest, kilnjaw gets past 0.65 after about 0.35 s.
        return attacking && attackCharge > 0.65;
    }
}

void BotNode::resetAttack()
{
    // Puts the weapon, flash and shield display back to their start. HP is read but not set, so a
    // caller that restores it has to do so first, or the wear and the flash baseline keep the old
    // value.
    presentedFailedPhase_.reset();
    updateShieldPresentation();
    attacking = false;
    attackCharge = 0;
    weaponAngle = 0;
    hammerPhase = 0;
    lastWeaponTime = -10;
    if (drawn_.weaponSpin) drawn_.weaponSpin->setZRotation(0);
    if (drawn_.weaponShadow) drawn_.weaponShadow->setZRotation(0);
    if (drawn_.weaponTrail) drawn_.weaponTrail->setHidden(true);
    flashRemaining_ = 0;
    if (flashOutline_) flashOutline_->setHidden(true);
    if (flashContact_) flashContact_->setHidden(true);
    lastFlashHP_ = hp;
    if (surfaceDetail_) BotSurfaceArt::updateDamage(*surfaceDetail_, hp / 100);
    poseBlueprintRigs(weaponAngle);
    // Built last, because the live flag is worked out from the fields reset above.
    pose = WeaponPose{kind_, position(), zRotation(), weaponAngle, weaponIsLive(), detail_};
}

// Measures -------------------------------------------------------------------------------------

double BotNode::touchReach() const
{
    // Both sources give local units, and the detail turns them into node units.
    return (blueprint_ ? blueprint_->touchReach() : legacyMeasures(kind_).touchReach) * detail_;
}

double BotNode::weaponReach() const
{
    return (blueprint_ ? blueprint_->weaponSweepRadius() : legacyMeasures(kind_).weaponReach) * detail_;
}

Size BotNode::contactShadowSize() const
{
    const Size s = blueprint_ ? blueprint_->contactShadowSize() : legacyMeasures(kind_).contactShadow;
    return {s.width * detail_, s.height * detail_};
}

// Heading and the presentation step ------------------------------------------------------------

void BotNode::setZRotation(double radians)
{
    Node::setZRotation(radians);
    // With a physics body the rig waits for advance. Without one nothing else need follow, so it
    // turns at once.
    if (!physicsBody() && rig3D_) rig3D_->pose(radians, weaponAngle, weaponAngle, 0, lift_, true);
}

void BotNode::resetVisualMotion()
{
    // Takes the present place as the last sample, so that a jump to a new spot does not count as
    // driven distance in the next advance.
    visualPosition_ = position();
    visualHeading_ = zRotation();
}

void BotNode::relight()
{
    // Neighbouring plates mostly share a world rotation: its cosine and sine are worked out once.
    double last = std::numeric_limits<double>::quiet_NaN(), c = 1, s = 0;
    for (WorldLitPlate* plate : litPlates_) {
        const double a = plate->worldRotation();
        // The starting NaN differs from every angle, so the first plate always works its values
        // out.
        if (a != last) {
            last = a;
            c = std::cos(a);
            s = std::sin(a);
        }
        plate->updateLighting(a, c, s);
    }
    for (Node* node : litHeadings_)
        headingUniformOf(*node)->setFloat(node->worldRotation());
}

void BotNode::scrollTreads()
{
    for (TreadRig& tread : drawn_.treadRigs) {
        // A jammed or lost wheel leaves its stripes where they stopped.
        if (tread.condition == WheelCondition::jammed || tread.condition == WheelCondition::detached)
            continue;
        // Turning adds to one side what it takes from the other: at 0.1 radian a tread 20 to the
        // right runs 2 further and one 20 to the left runs 2 back.
        tread.travel += visualMotion_.forwardDistance + visualMotion_.headingDelta * tread.center.x;
        if (!(tread.span > 0)) continue;
        const double n = static_cast<double>(tread.stripes.size());
        for (std::size_t j = 0; j < tread.stripes.size(); ++j) {
            const double along = tread.travel + tread.span * static_cast<double>(j) / n;
            // Wraps the stripe into the span for travel in either direction. With a span of 30, a
            // value of -4 becomes 26 and ends at y = 11; the second fmod brings values that were
            // already positive back below the span.
            const double y =
                std::fmod(std::fmod(along, tread.span) + tread.span, tread.span) - tread.span / 2;
            auto& stripe = tread.stripes[j];
            stripe->setPosition({stripe->position().x, y});
        }
    }
}

void BotNode::advance(double dt, double /*speed*/)
{
    // The frame then passes no time, but wear, rig and lighting are still brought up to date.
    if (!std::isfinite(dt)) dt = 0;
    updateShieldPresentation();
    if (surfaceDetail_) {
        BotSurfaceArt::updateDamage(*surfaceDetail_, hp / 100);
        BotSurfaceArt::updateLighting(*surfaceDetail_, worldRotation());
    }
    // Going back to full HP from a lower value marks a restored machine, so a flash left over from
    // before is dropped.
    if (hp >= 100 && lastFlashHP_ < 100) {
        flashRemaining_ = 0;
        lastFlashHP_ = hp;
    }

    // The flash holds, then fades over its last 0.14 s.
    if (flashRemaining_ > 0) {
        if (dt > 0) flashRemaining_ = std::max(flashRemaining_ - dt, 0.0);
        // With 0.07 s left the flash is at half its strength; above 0.14 s it is at full strength.
        const double alpha = std::min(flashRemaining_ / 0.14, 1.0) * flashStrength_;
        if (flashOutline_) {
            flashOutline_->setAlpha(alpha);
            flashOutline_->setHidden(flashRemaining_ <= 0);
        }
        if (flashContact_) {
            flashContact_->setAlpha(alpha);
            flashContact_->setHidden(flashRemaining_ <= 0 || !flashHasContact_);
        }
    } else {
        if (flashOutline_) flashOutline_->setHidden(true);
        if (flashContact_) flashContact_->setHidden(true);
    }

    reducedMotion_ = MotionSettings::reduceMotion();

    const double h = zRotation();
    const Point at = position();
    const bool sampled = std::isfinite(h) && finite(at);
    if (dt > 0 && visualPosition_ && sampled) {
        // The remainder takes the short way round: from 3.1 to -3.1 radians is a turn of about
        // 0.08, not -6.2.
        const double dh = std::remainder(h - visualHeading_, 2 * pi);
        // Halfway between the two headings, so that driving along a curve is measured along its
        // middle direction.
        const double m = visualHeading_ + dh / 2;
        const double dx = at.x - visualPosition_->x, dy = at.y - visualPosition_->y;
        // Only the part along the heading counts. At heading 0 forward is +y, so a move of (0, 4)
        // gives 4 and a pure sideways push gives 0.
        visualMotion_ = {dy * std::cos(m) - dx * std::sin(m), dh};
        // In the air the movement is still recorded, but the treads stand still.
        if (!airborne_) scrollTreads();
    } else {
        visualMotion_ = {};
    }

    if (rig3D_) {
        double motion = 0;
        // Measured along the present heading, and also for a dt of 0. Dividing by the detail below
        // gives the rig local units.
        if (visualPosition_ && sampled)
            motion = (at.y - visualPosition_->y) * std::cos(h) - (at.x - visualPosition_->x) * std::sin(h);
        rig3D_->pose(h, weaponAngle, weaponAngle, motion / detail_, lift_, false);
        rig3D_->damage(presentedDetachments_, hp / 100);
    }

    // A bad frame starts the sampling afresh rather than poisoning the treads.
    if (sampled) {
        // Stored only after the treads and the rig have used the old sample.
        visualPosition_ = at;
        visualHeading_ = h;
    } else {
        visualPosition_.reset();
    }

    // Turned against the heading, so these parts keep their direction on screen while the machine
    // turns.
    for (const NodePtr& host : drawn_.screenHosts)
        host->setZRotation(-h);
    // Comes last, after the nodes have been turned, because the lighting reads their world
    // rotation.
    relight();
}

} // namespace clanktide
