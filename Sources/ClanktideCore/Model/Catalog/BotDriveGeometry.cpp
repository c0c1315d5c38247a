/*
 * Works out where each machine's wheels stand and what follows for driving: centroid, wheelbase
 * and the track of each axle. Blueprint machines take their wheels from the blueprint and legacy
 * ones from a table written here, and from then on both go the same way. The results sit in one
 * table, built on first use for every kind and then only read.
 */
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"

#include <algorithm>
#include <map>

namespace clanktide {

using platform::geometry::Point;

namespace {

struct WheelSpot {
    Point center;
    double radius;
};

// The legacy machines' wheels. Slagbar's sit at radius 36.72, 30° either side of its x axis;
// they are written out because computing them misses 18.36 in the last bit and splits the axles.
std::vector<WheelSpot> legacyWheelSpots(BotKind kind)
{
    // Only the kinds without a blueprint are listed. A new one needs its own case, and wheels on
    // one axle must repeat exactly the same y.
    switch (kind) {
    case BotKind::kilnjaw:
        return {{{-26, -24}, 6.5}, {{26, -24}, 6.5}, {{-26, -4}, 6.5},
                {{26, -4}, 6.5},   {{-26, 16}, 6.5}, {{26, 16}, 6.5}};
    case BotKind::slagbar:
        return {{{31.800452826964587, 18.36}, 9},
                {{31.800452826964587, -18.36}, 9},
                {{-31.800452826964587, -18.36}, 9},
                {{-31.800452826964587, 18.36}, 9}};
    case BotKind::keel:
        return {{{-14, 6}, 5.5}, {{14, 6}, 5.5}, {{-12, -16}, 5.5}, {{12, -16}, 5.5}};
    case BotKind::dropforge:
        return {{{-22, -18}, 6}, {{22, -18}, 6}, {{-22, 10}, 6}, {{22, 10}, 6}};
    case BotKind::wedge:
        return {{{-16, -16}, 6}, {{16, -16}, 6}, {{-20, 4}, 6}, {{20, 4}, 6}};
    default:
        missingMachine("legacy wheel spots", kind);
    }
}

std::vector<WheelSpot> wheelSpots(BotKind kind)
{
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) return legacyWheelSpots(kind);
    std::vector<WheelSpot> spots;
    for (const BotWheelSpec& wheel : blueprint->wheels())
        spots.push_back({wheel.center, wheel.size.height / 2});
    return spots;
}

BotDriveGeometry make(BotKind kind)
{
    std::vector<BotDriveWheel> wheels;
    const std::vector<WheelSpot> spots = wheelSpots(kind);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const WheelSpot& spot = spots[i];
        // The id ends in the wheel's position in the list, so reordering a machine's wheels
        // changes which wheel an id names. A wheel at exactly x = 0 counts as right.
        wheels.push_back({std::string{kind.rawValue()} + ".wheel." + std::to_string(i),
                          spot.center,
                          {0, 1},
                          spot.radius,
                          spot.center.x < 0 ? BotDrivenSide::left : BotDrivenSide::right});
    }
    // Keel's weapon is a tail disk, so it leads tail first.
    return BotDriveGeometry{std::move(wheels), kind == BotKind::keel ? -1.0 : 1.0};
}

} // namespace

std::string_view rawValue(BotDrivenSide side) { return side == BotDrivenSide::left ? "left" : "right"; }

std::optional<BotDrivenSide> botDrivenSide(std::string_view rawValue)
{
    if (rawValue == "left") return BotDrivenSide::left;
    if (rawValue == "right") return BotDrivenSide::right;
    return std::nullopt;
}

std::string_view rawValue(BotDriveMode) { return "longitudinalSkid"; }

std::optional<BotDriveMode> botDriveMode(std::string_view rawValue)
{
    if (rawValue == "longitudinalSkid") return BotDriveMode::longitudinalSkid;
    return std::nullopt;
}

BotDriveGeometry::BotDriveGeometry(std::vector<BotDriveWheel> wheels, double preferredForwardSign)
    : wheels_(std::move(wheels)), preferredForwardSign_(preferredForwardSign)
{
    // The wheelbase and centroid below rely on this: an empty list would mean a division by zero
    // and reading the ends of an empty map.
    if (wheels_.empty()) modelFailure("a drive geometry needs at least one wheel");

    double sumX = 0;
    double sumY = 0;
    // Axles group wheels on exactly equal centre y; the map keeps them rear to front.
    std::map<double, std::pair<double, double>> axles;
    for (const BotDriveWheel& wheel : wheels_) {
        sumX += wheel.center.x;
        sumY += wheel.center.y;
        // A new axle starts with its first wheel as both extremes, and later wheels only widen it.
        auto [axle, added] = axles.try_emplace(wheel.center.y, wheel.center.x, wheel.center.x);
        if (!added) {
            axle->second.first = std::min(axle->second.first, wheel.center.x);
            axle->second.second = std::max(axle->second.second, wheel.center.x);
        }
    }
    const double n = static_cast<double>(wheels_.size());
    wheelCentroid_ = {sumX / n, sumY / n};
    // Front y minus rear y, so a single axle gives 0. Keel's wheels at y 6 and -16 give 22, with
    // tracks of 24 at the rear and 28 in front.
    wheelbase_ = axles.rbegin()->first - axles.begin()->first;
    for (const auto& [y, extent] : axles)
        axleTracks_.push_back({y, extent.second - extent.first});
}

const std::unordered_map<BotKind, BotDriveGeometry>& BotDriveGeometry::catalog()
{
    // Filling this table calls blueprint() and so builds the blueprint table first. That table
    // must not ask for this one in turn, because re-entering a static's initialisation is
    // undefined.
    static const std::unordered_map<BotKind, BotDriveGeometry> table = [] {
        std::unordered_map<BotKind, BotDriveGeometry> built;
        for (BotKind kind : BotKind::allCases())
            built.emplace(kind, make(kind));
        return built;
    }();
    return table;
}

const BotDriveGeometry& BotDriveGeometry::of(BotKind kind)
{
    return machineEntry(catalog(), kind, "drive geometry catalogue");
}

} // namespace clanktide
