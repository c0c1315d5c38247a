/*
 * Drives the impact, flame and floor saw presentations with inputs that it rewrites itself. The
 * constructor fills the shared snapshot and warms up the impact effects; slice() then moves the
 * clock, reshapes the inputs, applies them, advances the impact and flame layers and adds one more
 * burst. Flames and saws get their first input in slice(), so isBusiest() can hold only after a
 * slice has run. Detached-part events stay in the snapshot across slices, told apart by their
 * rising ids.
 */
#pragma once

#include "ClanktideCore/Arena/FlamePresentation.hpp"
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"
#include "ClanktideCore/Arena/ImpactEffects.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"

#include <array>
#include <cmath>
#include <memory>

namespace clanktide::effectstest {

// The busiest the three layers get: every fragment and glint live, all sixteen chunks in use, eight
// sliding debris bodies, both flames burning with changing polygons, four floor saws out with a
// turning blade. `slice()` is one simulation slice of it.
struct EffectsWorkload {
    std::shared_ptr<ImpactEffects> effects = ImpactEffects::make();
    std::shared_ptr<FlamePresentation> flames = FlamePresentation::make();
    std::array<std::shared_ptr<FloorSawPresentation>, 4> saws{
        FloorSawPresentation::make(), FloorSawPresentation::make(), FloorSawPresentation::make(),
        FloorSawPresentation::make()};
    MechanicsPresentationSnapshot snapshot;
    std::array<FloorSawSnapshot, 4> sawSnapshots;
    double time = 0;
    std::uint64_t nextEventID = 1;
    int slices = 0;

    EffectsWorkload()
    {
        snapshot.roundID = 1;
        const BotKind kinds[] = {BotKind::splitjaw, BotKind::compass};
        for (int side = 0; side < 2; ++side) {
            CombatantSystemsSnapshot systems;
            systems.slot = side == 0 ? CombatantSlot::player : CombatantSlot::opponent;
            systems.kind = kinds[side];
            // A flame shows only while these three are true; with one of them false its rig stays
            // hidden and isBusiest() fails.
            systems.hostAttached = systems.portAttached = systems.portOperable = true;
            snapshot.systems.push_back(systems);
            FlameSnapshot flame;
            flame.slot = systems.slot;
            flame.kind = kinds[side];
            // The id must be that of the machine's own flame port, or the rig stays hidden. The
            // result is dereferenced here, so kinds[] may hold only machines that have such a
            // port.
            flame.portID = BotDamageGeometry::of(kinds[side]).flamePort()->id;
            flame.emittedSeconds = 1.0 / 120;
            snapshot.flames.push_back(flame);
        }
        // Ids start at 1 because isBusiest() reads a mirror id of 0 as an unused mirror.
        for (std::uint64_t id = 1; id <= 8; ++id) {
            DebrisSnapshot debris;
            debris.id = id;
            debris.material = id % 2 ? BotPartMaterial::steel : BotPartMaterial::titanium;
            snapshot.debris.push_back(debris);
        }
        // Four detached parts: sixteen chunks, the first ones already resting.
        for (int i = 0; i < 4; ++i)
            addDetachedPart({300.0 + 150 * i, 300});
        // Hands over the four parts before time runs, so the 60 steps below age them by half a
        // second. The debris has no polygons at this point; moveThings() gives it some at the end.
        effects->apply(snapshot, false);
        for (int i = 0; i < 60; ++i)
            effects->advance(1.0 / 120, false);
        // These two parts only wait in snapshot.events: the first slice() applies them, so fresh
        // chunks join the older ones there.
        for (int i = 0; i < 2; ++i)
            addDetachedPart({400.0 + 150 * i, 500});
        // Sixty-four bursts over the last half second.
        for (int i = 0; i < 64; ++i) {
            effects->emit({200.0 + 10 * i, 400}, WeaponKind(i % 5), false,
                          platform::geometry::Vector{1, 0.5});
            // Each step is 1/128 s, so the first burst ends up half a second old and the last
            // 1/128 s, which spreads the ages over the pools.
            effects->advance(0.5 / 64, false);
        }
        for (std::size_t s = 0; s < saws.size(); ++s)
            saws[s]->setPosition({320.0 + 220 * double(s), 200});
        moveThings();
    }

    void addDetachedPart(platform::geometry::Point at)
    {
        ComponentDamageEvent event;
        event.roundID = snapshot.roundID;
        event.eventID = nextEventID++;
        event.transition = ComponentDamageEvent::Transition::detached;
        event.point = at;
        // Already of unit length: 0.36 + 0.64 = 1.
        event.direction = {0.6, 0.8};
        event.worldPolygons = {
            {{at.x - 14, at.y - 9}, {at.x + 14, at.y - 9}, {at.x + 14, at.y + 9}, {at.x - 14, at.y + 9}}};
        snapshot.events.push_back(event);
    }

    // Debris slides, the flames flicker in reach and the saw blades turn.
    void moveThings()
    {
        for (std::size_t i = 0; i < snapshot.debris.size(); ++i) {
            const double x = 260 + 90 * double(i) + 40 * time, y = 620;
            snapshot.debris[i].polygons = {{{x, y}, {x + 18, y + 2}, {x + 14, y + 12}, {x - 2, y + 9}}};
        }
        for (int side = 0; side < 2; ++side) {
            FlameSnapshot& flame = snapshot.flames[std::size_t(side)];
            // The reach swings between 62 and 78, and adding the side shifts the second flame by
            // one radian, so the two outlines differ.
            const double reach = 70 + 8 * std::sin(9 * time + side);
            const double x = side == 0 ? 500 : 780, dir = side == 0 ? 1 : -1;
            flame.source = {x, 420};
            flame.polygons = {{{x, 420}, {x + dir * reach, 400}, {x + dir * reach, 440}}};
            // The second flame points towards -x, which mirrors the triangle and reverses its
            // winding. Swapping the two far corners turns it the same way round as the first.
            if (dir < 0) std::swap(flame.polygons[0][1], flame.polygons[0][2]);
        }
        for (std::size_t s = 0; s < sawSnapshots.size(); ++s) {
            FloorSawSnapshot& saw = sawSnapshots[s];
            const bool rising = s % 2 == 0;
            saw.phase = rising ? FloorSawPhase::rising : FloorSawPhase::active;
            // Runs from 0.1 to 0.9 and so never reaches 0, where the cover would close over the
            // blade.
            saw.exposure = rising ? 0.5 + 0.4 * std::sin(time) : 1;
            // Two turns a second, or 6 degrees in a slice of 1/120 s, wrapped so that the phase
            // stays below one turn.
            saw.bladePhase = std::fmod(4 * 3.14159265358979 * time, 2 * 3.14159265358979);
            saw.polygons = FloorSawGeometry::exposedPolygons(saw.exposure, saw.bladePhase);
        }
    }

    // Whether every pool is full, both flames burn and every saw shows its blade.
    bool isBusiest() const
    {
        // Written as a negated comparison so that a NaN life also counts as not live.
        for (const auto& f : effects->fragments())
            if (!(f.life > 0)) return false;
        for (const auto& g : effects->glints())
            if (!(g.life > 0)) return false;
        for (const auto& c : effects->chunks())
            if (!c.isLive()) return false;
        for (const auto& m : effects->mirrors())
            if (!m.id || m.node->isHidden()) return false;
        for (const auto& rig : flames->ports())
            if (rig->isHidden()) return false;
        // The first blade part stands for the whole blade.
        for (const auto& saw : saws)
            if (saw->bladeParts()[0]->isHidden()) return false;
        return true;
    }

    void slice(double dt = 1.0 / 120)
    {
        time += dt;
        // A part comes off every quarter second, so the chunk pool stays full of flying and
        // resting chunks; the match keeps its latest 128 events.
        if (++slices % 30 == 0) {
            addDetachedPart({300 + 40 * std::sin(time), 520});
            // One event at most is added per call, so dropping the oldest one is enough to hold
            // the list at 128.
            if (snapshot.events.size() > 128) snapshot.events.erase(snapshot.events.begin());
        }
        moveThings();
        effects->apply(snapshot, false);
        effects->advance(dt, false);
        flames->apply(snapshot, false);
        flames->advance(dt, false);
        for (std::size_t s = 0; s < saws.size(); ++s)
            saws[s]->apply(sawSnapshots[s]);
        // Emitted after the advance, so this burst ends the slice at its full age and replaces
        // what has just died.
        effects->emit({400 + 50 * std::sin(time), 380}, WeaponKind::drum, false,
                      platform::geometry::Vector{0, 1});
    }
};

} // namespace clanktide::effectstest
