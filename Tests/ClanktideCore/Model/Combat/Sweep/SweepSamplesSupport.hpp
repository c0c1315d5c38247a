#pragma once

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <string>
#include <vector>

namespace clanktide::sweep::samples {

struct Named {
    std::string name;
    Polygon polygon;
};

// Polygons of the kinds the sweep meets: machines' damage targets, hulls and weapon pieces (short
// edges, long outlines of many runs), and a few odd ones (a long sliver, a clockwise box, a triangle
// far from the origin).
inline std::vector<Named> polygons()
{
    std::vector<Named> all;
    const auto add = [&](const std::string& name, const PolygonList& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            all.push_back({name + " " + std::to_string(i), list[i]});
    };
    PolygonList targets;
    for (const DamageMaterial& target : ComponentMaterial::targets(CombatantSystemsState(BotKind::compass)))
        targets.push_back(target.polygon);
    add("compass target", targets);
    add("rivet hull", BotMaterial::hulls(BotKind::rivet, BotMaterial::HullSet::body));
    add("triarch weapon", BotMaterial::weapon(BotKind::triarch, 2.2));
    add("keel weapon", BotMaterial::weapon(BotKind::keel, 1.0));
    add("circle", {ContactGeometry::circle({4, -3}, 20, 64)});
    add("sliver", {{{0, 0}, {40, 0.01}, {40, 0.02}, {0, 0.01}}});
    add("clockwise box", {{{0, 0}, {0, 5}, {5, 5}, {5, 0}}});
    add("far triangle", {{{1e4, 1e4}, {1e4 + 3, 1e4}, {1e4, 1e4 + 2}}});
    return all;
}

} // namespace clanktide::sweep::samples
