/*
 * Holds the display texts of the machines in one constant table keyed by kind. The first request
 * builds the table and later ones read the same copy; a lookup by kind goes through that table and
 * returns a reference. Nothing changes the table once it is built.
 */
#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"

#include "ClanktideCore/Model/Catalog/ModelError.hpp"

namespace clanktide {

const std::unordered_map<BotKind, BotIdentity>& BotIdentity::catalog()
{
    // Each row fills weaponName, roleLabel and specialty in that order; all three are strings, so
    // swapped texts would still compile. A new kind needs its own row here, since the compiler
    // does not notice a missing one.
    static const std::unordered_map<BotKind, BotIdentity> table{
        {BotKind::kilnjaw, {"GUARDED DRUM", "BRAWLER", "Three guarded drum teeth bite straight ahead."}},
        {BotKind::slagbar, {"CLEAVER BAR", "CLEAVER", "One long cleaver sweeps wide around the chassis."}},
        {BotKind::keel, {"TAIL DISK", "TAIL DUELIST", "Leads tail-first with a rear spinning disk."}},
        {BotKind::dropforge, {"SWING HAMMER", "STRIKER", "One hinged hammer lands a timed side-swing."}},
        {BotKind::wedge, {"DRIVE WEDGE", "PUSHER", "Pushes with a fixed wedge; never flips."}},
        {BotKind::brasscap, {"SHELL SPINNER", "SHELL GUARD", "Four rim cutters defend every side."}},
        {BotKind::triarch,
         {"TRI-ROTOR", "TRI SWEEPER", "Three long rotor arms sweep around a compact core."}},
        {BotKind::redshift,
         {"OVERHEAD BAR", "BAR FENCER", "Two-ended overhead bar works behind front forks."}},
        {BotKind::splitjaw,
         {"SLOT FLYWHEEL", "SLOT BURNER", "Narrow flywheel knocks foes away; E fires a short torch."}},
        {BotKind::rivet,
         {"FRONT BEATER", "FEED BURNER", "Four wedgelets feed a grinding beater; E fires a flame jet."}},
        {BotKind::jackknife, {"FLIP PLATE", "FLIPPER", "Flips foes with its rising plate."}},
        {BotKind::mandible, {"CLAMP JAWS", "CLAMPER", "Opposing jaws briefly clamp foes."}},
        {BotKind::sawbridge, {"TWIN SAWS", "ARC CUTTER", "Twin saws cut through a committed sweeping arc."}},
        {BotKind::compass,
         {"OFFSET SAW", "SIDE BURNER", "Offset saw cuts one side; E fires a long flame lance."}},
        {BotKind::razorwake,
         {"UNDERCUTTER", "LOW CUTTER", "Low front rotor cuts beyond a swept armor wing."}},
    };
    return table;
}

const BotIdentity& BotIdentity::of(BotKind kind)
{
    return machineEntry(catalog(), kind, "identity catalogue");
}

} // namespace clanktide
