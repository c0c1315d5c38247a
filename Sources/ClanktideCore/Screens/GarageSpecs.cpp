/*
 * Turns a machine into the figures and text of its factory card. `of` picks a strike and a drive
 * from constant tables and `stats` formats the pair, while the other two functions join catalog
 * strings and use no table. No state is kept between calls.
 */
#include "ClanktideCore/Screens/GarageSpecs.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"

#include <array>
#include <cstdio>

namespace clanktide::GarageSpecs {

namespace {

// HP and seconds, copied unchanged into the card's figures.
struct Strike {
    double damage;
    double interval;
};

// The class views a string literal, so a copied row stays valid for the whole run.
struct Drive {
    std::string_view driveClass;
    double speed;
};

constexpr Drive heavy{"Heavy", 288};
constexpr Drive standard{"Standard", 320};
constexpr Drive fast{"Fast", 352};

// The legacy machines, in machine order.
constexpr std::array<Strike, 5> legacyStrikes{{
    {4.48, 0.32}, // kilnjaw
    {5.12, 0.32}, // slagbar
    {4.80, 0.32}, // keel
    {7.04, 0.48}, // dropforge
    {2.88, 0.40}, // wedge
}};

// In mechanism order.
constexpr std::array<Strike, BotMechanism::count> mechanismStrikes{{
    {4.48, 0.34}, // shellSpinner
    {5.12, 0.42}, // triRotor
    {5.12, 0.38}, // overheadBar
    {4.80, 0.34}, // verticalFlywheel
    {4.48, 0.30}, // verticalBeater
    {3.52, 0.72}, // liftingPlate
    {6.08, 0.80}, // closingJaws
    {5.76, 0.45}, // sweepingSaws
    {4.16, 0.32}, // offsetSaw
    {5.12, 0.38}, // undercutter
}};

// In machine order.
constexpr std::array<Drive, BotKind::count> drives{{
    heavy,    // kilnjaw
    standard, // slagbar
    fast,     // keel
    heavy,    // dropforge
    fast,     // wedge
    fast,     // brasscap
    standard, // triarch
    standard, // redshift
    heavy,    // splitjaw
    fast,     // rivet
    standard, // jackknife
    heavy,    // mandible
    standard, // sawbridge
    standard, // compass
    fast,     // razorwake
}};

} // namespace

Spec of(BotSelection machine)
{
    const BotKind kind = machine.kind;
    // Also the fallback: a kind that is neither legacy nor has a blueprint shows 4.48 HP every
    // 0.32 s.
    Strike strike = legacyStrikes[0];
    // The machine index goes straight into a table of five, so legacy kinds must hold indices 0 to
    // 4; index 3 gives 7.04 HP every 0.48 s.
    if (kind.isLegacy())
        strike = legacyStrikes[kind.index()];
    else if (const BotBlueprint* blueprint = kind.blueprint())
        strike = mechanismStrikes[blueprint->mechanism().index()];
    // The table's size comes from BotKind::count, so a kind added without a row still compiles and
    // gets an empty class and speed 0.
    const Drive drive = drives[kind.index()];
    return {strike.damage, strike.interval, drive.driveClass, drive.speed};
}

std::string stats(BotSelection machine)
{
    const Spec spec = of(machine);
    // %s needs a terminating null, which a string view does not promise.
    const std::string driveClass(spec.driveClass);
    char text[160];
    std::snprintf(
        text, sizeof text,
        "HIT DAMAGE       %.2f HP\nHIT INTERVAL     %.2f s\nHULL             %.0f HP\nDRIVE %s  %.0f pt/s",
        spec.hitDamage, spec.hitInterval, hull, driveClass.c_str(), spec.driveSpeed);
    return text;
}

std::string weaponLine(BotSelection machine)
{
    const BotIdentity& identity = BotIdentity::of(machine.kind);
    return identity.weaponName + " / " + identity.roleLabel;
}

std::string tradeoff(BotSelection machine)
{
    return std::string(machine.specialName()) + " · " + std::string(machine.specialBriefing());
}

} // namespace clanktide::GarageSpecs
