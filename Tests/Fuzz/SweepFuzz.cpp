#include "FuzzCheck.hpp"

#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include <cmath>
#include <map>

// Two machines of any kinds stepping from one pose to another near each other, now and then with
// any doubles: the sweep ends, and a contact it reports is finite and inside the step.

namespace fuzz {

using namespace clanktide;
using platform::geometry::Point;

namespace {

const std::vector<DamageMaterial>& targetsOf(BotKind kind)
{
    static std::map<BotKind, std::vector<DamageMaterial>> cache;
    auto found = cache.find(kind);
    if (found == cache.end())
        found = cache.emplace(kind, ComponentMaterial::targets(CombatantSystemsState(kind))).first;
    return found->second;
}

// Far-fetched but finite: up to 10¹⁸, where the arena's arithmetic still holds. Poses that are not
// finite, or so large that placing a point overflows, are the match's to refuse before the sweep.
constexpr double wildest = 1e18;

WeaponPose pose(ByteReader& in, BotKind kind, Point around, bool wild)
{
    auto value = [&](double range) { return wild ? std::fmod(in.finiteDouble(), wildest) : in.grid(range); };
    const double x = value(40), y = value(40), heading = value(7), spin = value(20);
    const bool live = in.byte() & 1;
    return {kind,    {around.x + x, around.y + y},
            heading, spin,
            live,    wild ? std::fmod(in.finiteDouble(), wildest) : 0.5 + in.byte() / 128.0};
}

} // namespace

void checkWeaponSweep(std::span<const std::uint8_t> bytes)
{
    ByteReader in(bytes);
    const auto& kinds = BotKind::allCases();
    const std::uint8_t mode = in.byte();
    const BotKind attacker = kinds[in.byte() % kinds.size()], defender = kinds[in.byte() % kinds.size()];
    // A wild pose only now and then: far-fetched finite poses run the sweep to its sample cap.
    const bool wild = (mode & 0x0F) == 0x0F;
    const WeaponPose from = pose(in, attacker, {0, 0}, wild), to = pose(in, attacker, from.origin, wild);
    const WeaponPose defenderFrom = pose(in, defender, {0, 30}, wild);
    const WeaponPose defenderTo = pose(in, defender, defenderFrom.origin, wild);
    const std::optional<WeaponContact> hit = WeaponHit::sweepContact(
        from, to, defenderFrom, defenderTo, mode & 0x10 ? &targetsOf(defender) : nullptr);
    if (!hit) return;
    expect(hit->fraction >= 0 && hit->fraction <= 1, "a contact lies inside the step");
    expect(std::isfinite(hit->point.x) && std::isfinite(hit->point.y), "a contact point is finite");
    expect(std::isfinite(hit->normal.dx) && std::isfinite(hit->normal.dy), "a contact normal is finite");
}

} // namespace fuzz
