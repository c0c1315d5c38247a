/*
 * Tracks one combatant's wear and losses and turns accepted hits into the transitions they cause.
 * Wheel doses are kept in three bins per side instead of per wheel, so that migrate() can carry
 * them to a machine with another number of wheels. accept() routes a dose by the role of the
 * component hit, then refreshAttachments() rebuilds the set of detached ids that later hits and
 * portAttached() consult. A change to the doses or to kind needs that rebuild, or the set goes
 * stale.
 */
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

namespace {

using Transition = ComponentDamageEvent::Transition;

constexpr int binsPerSide = 3;

// Orders a side by ascending y, then by id, so a wheel's place does not depend on its position in
// the drive geometry. binFor and assignmentsFor rely on sharing this order.
std::vector<BotDriveWheel> sortedSide(BotKind kind, BotDrivenSide side)
{
    std::vector<BotDriveWheel> wheels;
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(kind).wheels())
        if (wheel.drivenSide == side) wheels.push_back(wheel);
    std::sort(wheels.begin(), wheels.end(), [](const BotDriveWheel& a, const BotDriveWheel& b) {
        if (a.center.y != b.center.y) return a.center.y < b.center.y;
        return a.id < b.id;
    });
    return wheels;
}

// Bins 0 to 2 belong to the left side and 3 to 5 to the right.
int sideBase(BotDrivenSide side) { return side == BotDrivenSide::right ? binsPerSide : 0; }

std::optional<int> binFor(BotKind kind, std::string_view wheelID)
{
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(kind).wheels()) {
        if (wheel.id != wheelID) continue;
        const std::vector<BotDriveWheel> side = sortedSide(kind, wheel.drivenSide);
        const auto j =
            std::find_if(side.begin(), side.end(), [&](const BotDriveWheel& w) { return w.id == wheelID; }) -
            side.begin();
        const auto n = static_cast<double>(side.size());
        // Spreads the side's wheels over positions 0 to 2. Two wheels land in 0 and 2, and the
        // third of four in round(2 * 2 / 3) = 1. A lone wheel takes the middle, which also avoids
        // dividing by n - 1 = 0.
        const int position = side.size() == 1 ? 1 : static_cast<int>(std::round(2.0 * double(j) / (n - 1)));
        return sideBase(wheel.drivenSide) + position;
    }
    return std::nullopt;
}

// Gives each bin to the nearest wheel, so a side that has wheels leaves no bin without an owner. A
// lone wheel owns all three. With two wheels, bin 1 is 0.5 away from both and goes to the smaller
// id, so that wheel owns two bins.
std::map<int, std::string> assignmentsFor(BotKind kind)
{
    std::map<int, std::string> owners;
    for (BotDrivenSide side : {BotDrivenSide::left, BotDrivenSide::right}) {
        const std::vector<BotDriveWheel> wheels = sortedSide(kind, side);
        if (wheels.empty()) continue;
        const auto n = static_cast<double>(wheels.size());
        for (int a = 0; a < binsPerSide; ++a) {
            const double target = a / 2.0;
            std::size_t best = 0;
            double bestDistance = 0;
            for (std::size_t i = 0; i < wheels.size(); ++i) {
                const double place = wheels.size() == 1 ? 0.5 : double(i) / (n - 1);
                const double distance = std::abs(place - target);
                const bool nearer = i == 0 || distance < bestDistance ||
                                    (distance == bestDistance && wheels[i].id < wheels[best].id);
                if (nearer) {
                    best = i;
                    bestDistance = distance;
                }
            }
            owners[sideBase(side) + a] = wheels[best].id;
        }
    }
    return owners;
}

// A wheel's bins, worked out once per machine: the one its hits dose and the ones its dose sums.
struct WheelBins {
    std::string id;
    std::optional<int> receivingBin;
    std::vector<int> ownedBins;
};

// Worked out for all kinds on first use. Entries follow the order of BotDamageGeometry's wheels,
// and so do the snapshots filled from them.
const std::vector<WheelBins>& wheelLayout(BotKind kind)
{
    static const std::array<std::vector<WheelBins>, BotKind::count> table = [] {
        std::array<std::vector<WheelBins>, BotKind::count> t;
        for (BotKind k : BotKind::allCases()) {
            const std::map<int, std::string> owners = assignmentsFor(k);
            for (const BotDamageComponent& wheel : BotDamageGeometry::of(k).wheels()) {
                WheelBins bins{wheel.id, binFor(k, wheel.id), {}};
                for (const auto& [bin, owner] : owners)
                    if (owner == wheel.id) bins.ownedBins.push_back(bin);
                t[k.index()].push_back(std::move(bins));
            }
        }
        return t;
    }();
    return table[kind.index()];
}

bool hasFlamePort(BotKind kind) { return BotDamageGeometry::of(kind).flamePort().has_value(); }

// Starts a recharge only if the flame was burning, so a stop while idle does not restart one
// already under way.
void stopFlame(FlameResource& flame)
{
    if (!flame.firing) return;
    flame.firing = false;
    flame.rechargeRemaining = flame.profile.recharge;
}

// True only for the hit that reaches the threshold: with a threshold of 10, going from 8 to 10
// counts, but 10 to 12 does not report it again.
bool crossed(double before, double after, double threshold)
{
    return before < threshold && threshold <= after;
}

} // namespace

CombatantSystemsState::CombatantSystemsState(BotKind machine)
    : kind(machine), flame(FlameProfile::forKind(machine))
{
}

std::vector<WheelDamageSnapshot> CombatantSystemsState::wheels() const
{
    std::vector<WheelDamageSnapshot> result;
    fillWheels(result);
    return result;
}

// Writes into the caller's vector so that repeated snapshots can reuse its storage. One
// unsupported bin detaches the wheel whatever its dose. Thresholds are tested from the worst down,
// as a dose past the highest passes the lower ones too.
void CombatantSystemsState::fillWheels(std::vector<WheelDamageSnapshot>& into) const
{
    const std::vector<WheelBins>& layout = wheelLayout(kind);
    into.resize(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const WheelBins& bins = layout[i];
        double dose = 0;
        bool unsupported = false;
        for (int bin : bins.ownedBins) {
            dose += wheelDose[bin];
            unsupported = unsupported || unsupportedBins.contains(bin);
        }
        WheelCondition condition = WheelCondition::healthy;
        if (dose >= wheelDetachedDose || unsupported) {
            condition = WheelCondition::detached;
        } else if (dose >= wheelJammedDose) {
            condition = WheelCondition::jammed;
        } else if (dose >= wheelWornDose) {
            condition = WheelCondition::worn;
        }
        WheelDamageSnapshot& wheel = into[i];
        if (wheel.id != bins.id) wheel.id = bins.id;
        wheel.dose = dose;
        wheel.condition = condition;
    }
}

bool CombatantSystemsState::portAttached() const
{
    const std::optional<BotFlamePort>& port = BotDamageGeometry::of(kind).flamePort();
    return port && !detachedComponentIDs.contains(port->hostID) && !detachedComponentIDs.contains(port->id);
}

std::vector<BotDriveWheel> CombatantSystemsState::sideWheels(BotDrivenSide side) const
{
    return sortedSide(kind, side);
}

std::map<int, std::string> CombatantSystemsState::assignments() const { return assignmentsFor(kind); }

std::optional<int> CombatantSystemsState::bin(std::string_view wheelID) const
{
    for (const WheelBins& bins : wheelLayout(kind))
        if (bins.id == wheelID) return bins.receivingBin;
    // A drive wheel without a damage component still has its place.
    return binFor(kind, wheelID);
}

std::vector<ComponentTransition> CombatantSystemsState::accept(std::optional<std::string_view> componentID,
                                                               double dose, double phase)
{
    std::vector<ComponentTransition> transitions;
    // A missing id or a NaN, infinite, zero or negative dose leaves the state untouched, as does
    // an unknown or already detached component below.
    if (!componentID || !std::isfinite(dose) || dose <= 0) return transitions;
    const BotDamageGeometry& geometry = BotDamageGeometry::of(kind);
    const BotDamageComponent* component = geometry.component(*componentID);
    if (!component || detachedComponentIDs.contains(component->id)) return transitions;

    switch (component->role) {
    case BotDamageRole::wheel: {
        const std::vector<WheelBins>& layout = wheelLayout(kind);
        const auto bins = std::find_if(layout.begin(), layout.end(),
                                       [&](const WheelBins& b) { return b.id == component->id; });
        if (bins == layout.end() || !bins->receivingBin) return transitions;
        double before = 0;
        for (int b : bins->ownedBins)
            before += wheelDose[b];
        wheelDose[*bins->receivingBin] += dose;
        const double after = before + dose;
        // One hard hit can pass several thresholds and then reports each of them, mildest first.
        if (crossed(before, after, wheelWornDose)) transitions.push_back({component->id, Transition::worn});
        if (crossed(before, after, wheelJammedDose))
            transitions.push_back({component->id, Transition::jammed});
        if (crossed(before, after, wheelDetachedDose))
            transitions.push_back({component->id, Transition::detached});
        break;
    }
    case BotDamageRole::primaryActuator: {
        const double before = primaryDose;
        primaryDose += dose;
        if (crossed(before, primaryDose, primaryWornDose))
            transitions.push_back({component->id, Transition::worn});
        // Failure latches: the dose may go on growing, but the phase of the first failure stays.
        // failedPhases keeps it per machine for migrate() to look up.
        if (!primaryFailed && primaryDose >= primaryFailedDose) {
            primaryFailed = true;
            failedPhase = phase;
            failedPhases[kind] = phase;
            clampRemaining = 0;
            transitions.push_back({component->id, Transition::failed});
        }
        break;
    }
    case BotDamageRole::passiveLip:
        break;
    case BotDamageRole::flameHost: {
        hostDose += dose;
        if (hostLost || hostDose < hostLostDose) break;
        hostLost = true;
        stopFlame(flame);
        transitions.push_back({component->id, Transition::detached});
        if (geometry.flamePort()) transitions.push_back({geometry.flamePort()->id, Transition::detached});
        // The set still holds what had come off before this hit.
        for (const std::string& id : component->supportLossComponentIDs) {
            if (detachedComponentIDs.contains(id)) continue;
            // The mark on the bin is what detaches the wheel, as its dose may be well below the
            // limit.
            if (const std::optional<int> b = bin(id)) unsupportedBins.insert(*b);
            transitions.push_back({id, Transition::supportLost});
        }
        break;
    }
    case BotDamageRole::secondaryPort:
        portDose += dose;
        if (portJammed || portDose < portJammedDose) break;
        portJammed = true;
        stopFlame(flame);
        transitions.push_back({component->id, Transition::jammed});
        break;
    }
    refreshAttachments();
    return transitions;
}

// Rebuilds the ids instead of adding to them, because ids belong to one machine while the losses
// outlast a migration. unsupportedBins is not cleared, so on the next machine the wheels owning
// those bins are detached too.
void CombatantSystemsState::refreshAttachments()
{
    detachedComponentIDs.clear();
    for (const WheelDamageSnapshot& wheel : wheels())
        if (wheel.condition == WheelCondition::detached) detachedComponentIDs.insert(wheel.id);
    const BotDamageGeometry& geometry = BotDamageGeometry::of(kind);
    if (!hostLost || !geometry.flamePort()) return;
    const BotFlamePort& port = *geometry.flamePort();
    detachedComponentIDs.insert(port.hostID);
    detachedComponentIDs.insert(port.id);
    if (const BotDamageComponent* host = geometry.component(port.hostID)) {
        for (const std::string& id : host->supportLossComponentIDs) {
            if (const std::optional<int> b = bin(id)) unsupportedBins.insert(*b);
            // wheels() ran before these bins were marked, so the ids are inserted directly and not
            // left to the next rebuild.
            detachedComponentIDs.insert(id);
        }
    }
}

void CombatantSystemsState::migrate(BotKind to)
{
    if (to == kind) return;
    kind = to;
    // A failed weapon stays failed. Its phase is the one recorded for the new machine, or 0 if it
    // never failed there.
    if (primaryFailed) {
        const auto recorded = failedPhases.find(to);
        failedPhase = recorded != failedPhases.end() ? recorded->second : 0.0;
    }
    launchLatched = false;
    clampRemaining = 0;
    // Comes before the profile changes, so that a recharge begun here has the old length that the
    // rescaling below divides by.
    stopFlame(flame);
    if (hasFlamePort(to)) {
        const FlameProfile old = flame.profile;
        const FlameProfile next = FlameProfile::forKind(to);
        // Keeps the filled share: 3 of 6 seconds become 4 of 8. A recharge with 2 of 4 left
        // becomes 4 when the new length is 8, but stays 2 when it is 3, where scaling alone would
        // give 1.5.
        flame.fuelSeconds = next.capacity * flame.fuelSeconds / old.capacity;
        // A running recharge is rescaled but never shortened.
        flame.rechargeRemaining =
            std::max(flame.rechargeRemaining, flame.rechargeRemaining / old.recharge * next.recharge);
        flame.profile = next;
    }
    refreshAttachments();
}

CombatantSystemsSnapshot CombatantSystemsState::snapshot(CombatantSlot slot) const
{
    CombatantSystemsSnapshot view;
    snapshot(slot, view);
    return view;
}

// Writes every field, so a view can be reused without leftovers, and a new field needs a line
// here. Wedge counts as operational at full rate even when a failure was carried over from another
// machine.
void CombatantSystemsState::snapshot(CombatantSlot slot, CombatantSystemsSnapshot& view) const
{
    const bool wedge = kind == BotKind::wedge;
    const bool attached = portAttached();
    view.slot = slot;
    view.kind = kind;
    fillWheels(view.wheels);
    view.primaryDose = primaryDose;
    view.primaryOperational = wedge || !primaryFailed;
    view.primaryPhaseRate = !wedge && primaryDose >= primaryWornDose ? wornPhaseRate : 1.0;
    view.failedPhase = failedPhase;
    view.hostAttached = hasFlamePort(kind) && !hostLost;
    view.portAttached = attached;
    view.portOperable = attached && !portJammed;
    // The set changes only when a part comes off, so most refreshes leave its nodes alone.
    if (view.detachedComponentIDs != detachedComponentIDs) view.detachedComponentIDs = detachedComponentIDs;
    view.fuelSeconds = flame.fuelSeconds;
    view.rechargeRemaining = flame.rechargeRemaining;
    view.flameFiring = flame.firing;
    view.height = flight.height;
}

} // namespace clanktide
