#pragma once

#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Combat/FlameResource.hpp"
#include "ClanktideCore/Model/Combat/ScalarFlight.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsSnapshot.hpp"
#include "ClanktideCore/Model/Damage/ComponentDamageEvent.hpp"
#include "ClanktideCore/Model/Damage/WheelDamageSnapshot.hpp"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace clanktide {

// What has happened to one combatant's mechanical components during a match: doses accumulate per
// component and crossing a threshold wears, jams, fails or detaches it. A plain value, copied freely.
struct CombatantSystemsState {
    static constexpr double wheelWornDose = 24;
    static constexpr double wheelJammedDose = 48;
    static constexpr double wheelDetachedDose = 72;
    static constexpr double primaryWornDose = 36;
    static constexpr double primaryFailedDose = 72;
    static constexpr double hostLostDose = 60;
    static constexpr double portJammedDose = 48;
    // The weapon's cycle rate once its actuator is worn.
    static constexpr double wornPhaseRate = 0.85;
    // Three positions per side, rear to front: 0–2 left, 3–5 right.
    static constexpr int wheelBinCount = 6;

    BotKind kind;
    double primaryDose = 0;
    bool primaryFailed = false;
    // Where the weapon seized, for the current machine.
    std::optional<double> failedPhase;
    // Kept across machine changes, so a machine brought back seizes where it did.
    std::unordered_map<BotKind, double> failedPhases;
    double hostDose = 0;
    bool hostLost = false;
    double portDose = 0;
    bool portJammed = false;
    // Wheel damage is kept by position, not by wheel, so it carries over to another machine.
    std::array<double, wheelBinCount> wheelDose{};
    // Bins whose wheel lost the structure holding it.
    std::set<int> unsupportedBins;
    BotDamageGeometry::DetachedIDs detachedComponentIDs;
    FlameResource flame;
    ScalarFlight flight;
    // Owned by the match scene's launch handling.
    bool launchLatched = false;
    // Seconds the machine stays clamped by jaws; set by the match scene.
    double clampRemaining = 0;

    explicit CombatantSystemsState(BotKind kind);

    // Gives the dose to the component and returns the thresholds crossed, in order. The phase is the
    // machine's weapon phase, kept if the primary seizes. A missing, unknown or detached component,
    // a wheel without a bin, or a dose that is not finite and positive changes nothing.
    std::vector<ComponentTransition> accept(std::optional<std::string_view> componentID, double dose,
                                            double phase);

    // Moves the state to another machine: damage carries over by bin and by flag, the flame is
    // stopped and, onto a flame machine, its fuel and recharge are rescaled to the new tank.
    void migrate(BotKind to);

    CombatantSystemsSnapshot snapshot(CombatantSlot slot) const;
    // The same written over an earlier snapshot, reusing its storage: once warm, a refresh of an
    // unchanged machine allocates nothing.
    void snapshot(CombatantSlot slot, CombatantSystemsSnapshot& into) const;

    // One per wheel component, in the damage geometry's wheel order.
    std::vector<WheelDamageSnapshot> wheels() const;
    void fillWheels(std::vector<WheelDamageSnapshot>& into) const;
    // The machine has a flame port and neither the port nor its host has come off.
    bool portAttached() const;

    // The drive wheels of one side, rear to front; equal centres in id order.
    std::vector<BotDriveWheel> sideWheels(BotDrivenSide side) const;
    // Which wheel owns each bin; a side without wheels owns none.
    std::map<int, std::string> assignments() const;
    // The bin that receives a wheel's dose; none for an id with no drive wheel.
    std::optional<int> bin(std::string_view wheelID) const;
    // Recomputes `detachedComponentIDs` from the wheels and the flame host.
    void refreshAttachments();

    friend bool operator==(const CombatantSystemsState&, const CombatantSystemsState&) = default;
};

} // namespace clanktide
