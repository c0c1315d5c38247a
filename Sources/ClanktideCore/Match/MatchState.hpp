#pragma once

#include "ClanktideCore/Match/CombatantGeometry.hpp"
#include "ClanktideCore/Match/FramePerformance.hpp"
#include "ClanktideCore/Match/GearEffect.hpp"
#include "ClanktideCore/Match/MatchLifecycle.hpp"
#include "ClanktideCore/Model/Combat/BlockingDebris.hpp"
#include "ClanktideCore/Model/Combat/FlameSnapshot.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"
#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"
#include "ClanktideCore/Model/Damage/ComponentDamageEvent.hpp"
#include "ClanktideCore/Model/Gear/ArenaCondition.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawState.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "ClanktideCore/Model/Match/HUDMechanicsEvent.hpp"
#include "ClanktideCore/Model/Match/MechanicsPresentationSnapshot.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace clanktide {

// A two-entry table keyed by side: what the match keys by machine follows the side, never a node,
// so a replaced machine's entries cannot leak to the next one.
template <class T> using BySlot = std::array<T, 2>;
constexpr std::size_t slotIndex(CombatantSlot slot) { return slot == CombatantSlot::player ? 0 : 1; }
constexpr CombatantSlot otherSlot(CombatantSlot slot)
{
    return slot == CombatantSlot::player ? CombatantSlot::opponent : CombatantSlot::player;
}
inline constexpr std::array<CombatantSlot, 2> bothSlots{CombatantSlot::player, CombatantSlot::opponent};

// Every per-match value of the scene that is neither a node, a host flag nor a callback, grouped
// as the match thinks of them. Plain data: systems read and write it through `Match`.
struct MatchState {
    struct Combatants {
        BySlot<CombatantSystemsState> systems{CombatantSystemsState(BotKind::kilnjaw),
                                              CombatantSystemsState(BotKind::slagbar)};
        // Each side's combat geometry, refreshed whenever its systems state changes what it holds.
        BySlot<CombatantGeometry> geometry;
        // The part of the slice each machine spent on the ground.
        BySlot<double> groundedTime{0, 0};
        BySlot<double> phaseVelocity{0, 0};
        // Smoothed steering, player then rival.
        BySlot<double> steeringInputs{0, 0};
        BySlot<double> throttle{0, 0};
        // The player's drive multiplier from the boost meter.
        double boostMultiplier = 1;
        // Velocities parked across the host's physics step.
        BySlot<std::optional<platform::geometry::Vector>> heldVelocities;
        // Match time before which a freshly adopted machine may not strike.
        BySlot<std::optional<double>> selectionWeaponReadyAt;
        std::optional<std::string> verifiedFinish;
    };

    struct Progress {
        MatchLifecycle lifecycle;
        bool arenaPrewarmed = false;
        std::uint64_t presentationGeneration = 0;
        bool started = false;
        bool pausedMatch = false;
        bool matchOver = false;
        double timeLeft = 120;
        double simTime = 0;
        // The host time of the last frame; none after construction, a reset, a pause or a resume.
        std::optional<double> lastTick;
        std::uint64_t mechanicsRoundID = 0;
        bool circuitMatch = false;
        BySlot<ArenaCondition> conditions{};
        std::string vorkaTactic = "balanced";
        double vorkaTacticUntil = 0;
        double aiStuckTime = 0;
        double aiRecoverUntil = 0;
        platform::geometry::Point aiPrevious;
        platform::geometry::Vector aiRecoveryDirection;
        bool aiTurnBlocked = false;
        double aiSpecialReadyAt = 2.5;
        BySlot<bool> blockedMotion{false, false};
        BySlot<bool> coupledStaticTurns{false, false};
        double maximumAcceptedSegment = 0;
    };

    struct PendingComponentDamage {
        CombatantSlot slot;
        double amount = 0;
        WeaponContact contact;
    };

    struct CombatBookkeeping {
        BlockingDebris blockingDebris;
        BySlot<std::optional<FlameSnapshot>> flames;
        std::vector<PendingComponentDamage> pendingComponentDamage;
        // The component-damage transitions of the match, which the presentation snapshot carries.
        std::vector<ComponentDamageEvent> componentTransitions;
        std::uint64_t componentEventID = 0;
        std::vector<HUDMechanicsEvent> hudMechanicsEvents;
        std::uint64_t hudEventID = 0;
        std::vector<std::vector<platform::geometry::Point>> fixedShotObstacles;
        // The live special-gear effects, in firing order.
        std::vector<GearEffect> activeGear;
    };

    struct Input {
        std::set<std::uint16_t> keys;
        bool mouseHeld = false;
        bool primaryLatched = false;
        bool primaryInterrupted = false;
        bool specialPressed = false;
        bool pendingStrike = false;
        platform::geometry::Point aim;
        bool aimArmed = false;
    };

    struct PickupNotice {
        std::string text;
        double until = 0;
    };

    struct Pickup {
        std::optional<PickupNotice> pickupNotice;
        int pickupIndex = 0;
        double nextPickupCycle = 9;
        double pickupAvailableAt = 0;
    };

    struct Hazards {
        std::vector<HazardLayout::HammerAnchor> hammerAnchors;
        double hammerTime = 0;
        std::set<int> slamLatched;
        BySlot<std::optional<double>> railHazardNext;
        std::vector<FloorSawState> floorSawStates;
        std::vector<HazardLayout::FloorSawAnchor> floorSawAnchors;
        BySlot<std::optional<double>> floorSawNextHit;
        std::optional<std::uint64_t> fixedFloorSawSeed;
    };

    struct Presentation {
        // The one mechanics snapshot the presentations are handed, refreshed in place.
        MechanicsPresentationSnapshot mechanics;
        std::size_t nextTireMark = 0;
        double nextTireSample = 0;
        // Wheel-patch positions by patch name, player then rival.
        BySlot<std::map<std::string, platform::geometry::Point>> patchPositions;
    };

    struct Layout {
        platform::geometry::Size laidOutWorldSize;
        platform::geometry::Rect quitHit;
        platform::geometry::Rect bannerHit;
        std::optional<int> lastDisplayedSecond;
    };

    Combatants combatants;
    Progress match;
    CombatBookkeeping combat;
    Input input;
    Pickup pickup;
    Hazards hazards;
    Presentation presentation;
    Layout layout;
    FramePerformance performance;
};

} // namespace clanktide
