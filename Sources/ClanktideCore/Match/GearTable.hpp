#pragma once

#include "ClanktideCore/Model/Gear/BattleGear.hpp"

#include <array>

namespace clanktide {

// What firing and flying a gear takes. The flame is held and burns elsewhere, so its row is empty.
struct GearSpec {
    bool held = false;
    double cooldown = 0;
    // The rival fires only closer than this.
    double rivalRange = 0;
    // The rival fires only with its nose on the player.
    bool needsAim = false;
    // Along the owner's nose; negative is behind it.
    double spawnAhead = 0;
    double speed = 0;
    double life = 0;
    double z = 0;
    // The effect takes its owner's heading.
    bool turned = false;
};

inline constexpr std::array<GearSpec, BattleGear::count> gearTable{{
    /* flame    */ {true},
    /* missiles */ {false, 12, 480, true, 40, 510, 1.65, 21, true},
    /* shock    */ {false, 17, 190, false, 0, 0, 0.55, 21, false},
    /* malware  */ {false, 25, 480, true, 40, 510, 1.65, 21, true},
    /* laser    */ {false, 12, 480, true, 40, 0, 1.5, 21, false},
    /* hook     */ {false, 25, 480, true, 40, 570, 1.25, 21, false},
    /* weight   */ {false, 19, 480, true, 40, 350, 1.65, 21, true},
    /* net      */ {false, 17, 480, true, 40, 510, 1.65, 21, true},
    /* oil      */ {false, 12, 100, false, -45, 0, 8, 3, false},
    /* saw      */ {false, 19, 100, true, 40, 0, 9, 21, true},
    /* drone    */ {false, 25, 600, false, 40, 0, 12, 21, true},
}};

constexpr const GearSpec& gearSpec(BattleGear gear) { return gearTable[gear.index()]; }

// One kind of hit a gear lands: its damage, the HP it takes before the shield, and how long the
// condition it sets lasts or how often it may repeat.
struct GearHit {
    double amount = 0;
    double directHP = 0;
    double seconds = 0;
};

namespace GearHits {
inline constexpr GearHit missile{18, 7};
inline constexpr GearHit weight{36, 36};
// OFFLINE for `seconds`, then controls inverted for `malwareInverted` beyond it.
inline constexpr GearHit malware{0, 0, 2};
inline constexpr double malwareInverted = 10;
inline constexpr GearHit net{0, 0, 4};
// The harpoon holds, and reels, this long.
inline constexpr GearHit hook{0, 0, 10};
inline constexpr GearHit shock{20, 8, 5};
// At most one burn per `seconds`.
inline constexpr GearHit laser{8.2, 2.1, 0.19};
inline constexpr GearHit sawBite{7, 1.5, 0.4};
// After `seconds` of unbroken contact: a knockout, also through a shield.
inline constexpr GearHit sawSplit{36, 1000, 4.5};
// A sting's direct HP; its damage is min(2 × direct + 4, 36). At most one sting per `droneSting`.
inline constexpr double droneJetDirect = 1.75;
inline constexpr double dronePlainDirect = 1.2;
inline constexpr double droneSting = 0.48;
// Skidding lasts this long after the machine leaves the slick; its owner is safe at first.
inline constexpr GearHit oil{0, 0, 0.7};
inline constexpr double oilOwnerGrace = 0.6;
} // namespace GearHits

} // namespace clanktide
