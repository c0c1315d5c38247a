#pragma once

#include "ClanktideCore/Model/Damage/BotDamageShape.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace clanktide {

enum class BotDamageRole { wheel, primaryActuator, passiveLip, flameHost, secondaryPort };

enum class BotDamageDisposition { sacrificialCover, structural };

enum class BotDamageZoneKind { tire, housing, support, host, passiveLip };

// One polygon of a blueprint part, as posed at weapon phase 0.
struct BotDamagePartRef {
    std::string partID;
    int polygonIndex = 0;

    friend bool operator==(const BotDamagePartRef&, const BotDamagePartRef&) = default;
};

// One hittable area of a component.
struct BotDamageZone {
    // Unique within the machine.
    std::string id;
    BotDamageZoneKind kind = BotDamageZoneKind::housing;
    BotDamageShape shape;
    // When present the zone is only the part of the shape inside it.
    std::optional<Polygon> clipPolygon;
    // The blueprint polygon the zone stands for.
    std::optional<BotDamagePartRef> sourcePart;
};

// A part of a machine that takes damage and can come off on its own.
struct BotDamageComponent {
    // Unique within the machine.
    std::string id;
    BotDamageRole role = BotDamageRole::wheel;
    BotDamageDisposition disposition = BotDamageDisposition::structural;
    std::vector<BotDamageZone> zones;
    // Blueprint polygons that go with the component when it detaches; the first names the material
    // of its damage records.
    std::vector<BotDamagePartRef> ownedPartRefs;
    // Healthy hulls that vanish when the component detaches.
    std::vector<int> bodyHullIndices;
    std::vector<int> occlusionHullIndices;
    // Components left without support once this one detaches.
    std::vector<std::string> supportLossComponentIDs;
};

} // namespace clanktide

template <> struct std::hash<clanktide::BotDamagePartRef> {
    std::size_t operator()(const clanktide::BotDamagePartRef& ref) const noexcept
    {
        return std::hash<std::string>{}(ref.partID) * 31 + std::hash<int>{}(ref.polygonIndex);
    }
};
