/*
 * Supplies hazard placements in two forms: literal tables, each built on first use and returned by
 * reference, and functions that work out placements from an arena's size. The sized forms measure
 * hammers from the arena's own edges, but screws, spikes and saws from an inner rectangle 16 units
 * in. Both forms list their elements in the same order, so an index means the same hazard in
 * either.
 */
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"

#include <algorithm>
#include <numbers>

namespace clanktide::HazardLayout {

namespace {

constexpr double pi = std::numbers::pi;
// Hammers sit this far in from the arena's own corners.
constexpr double hammerInset = 32;
// The rails run along the inner rectangle, this far in from the arena's edges.
constexpr double railInset = 16;
constexpr double screwDrop = 22;
constexpr double spikeRise = 22;
constexpr Size spikeRowSize{96, 14};

// Kept as raw edges rather than a Rect, which would standardise a too-small arena's inverted extent.
struct Inner {
    double minX, minY, width, height;
    double maxY() const { return minY + height; }
};

Inner inner(Size arena)
{
    return {railInset, railInset, arena.width - 2 * railInset, arena.height - 2 * railInset};
}

} // namespace

const std::array<HammerAnchor, 4>& hammers()
{
    static const std::array<HammerAnchor, 4> anchors{{
        {{32, 626}, -pi / 4},
        {{1088, 626}, -3 * pi / 4},
        {{32, 78}, pi / 4},
        {{1088, 78}, 3 * pi / 4},
    }};
    return anchors;
}

const std::array<Point, 2>& screwCenters()
{
    static const std::array<Point, 2> centers{{{310, 620}, {810, 620}}};
    return centers;
}

const std::array<Rect, 2>& spikeRows()
{
    static const std::array<Rect, 2> rows{{{360, 84, 96, 14}, {664, 84, 96, 14}}};
    return rows;
}

const std::array<Triangle, 16>& spikeTriangles()
{
    // Built once by the lambda: row r fills slots 8r to 8r + 7, so the second row starts at index
    // 8.
    static const std::array<Triangle, 16> triangles = [] {
        std::array<Triangle, 16> all;
        for (int r = 0; r < 2; ++r) {
            auto row = spikeTriangles(spikeRows()[r]);
            std::copy(row.begin(), row.end(), all.begin() + 8 * r);
        }
        return all;
    }();
    return triangles;
}

// Order is upper left, upper right, lower left, lower right; y points up, so the upper pair's
// headings are negative.
std::array<HammerAnchor, 4> hammers(Size arena)
{
    double left = hammerInset, right = arena.width - hammerInset;
    double bottom = hammerInset, top = arena.height - hammerInset;
    return {{
        {{left, top}, -pi / 4},
        {{right, top}, -3 * pi / 4},
        {{left, bottom}, pi / 4},
        {{right, bottom}, 3 * pi / 4},
    }};
}

std::array<Point, 2> screwCenters(Size arena)
{
    // At 1120 × 700 the inner width is 1088, which puts the centres at x = 309.76 and 810.24 and y
    // = 700 − 16 − 22 = 662.
    Inner r = inner(arena);
    return {
        {{r.minX + 0.27 * r.width, r.maxY() - screwDrop}, {r.minX + 0.73 * r.width, r.maxY() - screwDrop}}};
}

std::array<Rect, 2> spikeRows(Size arena)
{
    Inner r = inner(arena);
    // The fraction places the row's centre, hence the half width taken off.
    auto row = [&](double fraction) {
        return Rect{r.minX + fraction * r.width - spikeRowSize.width / 2, r.minY + spikeRise,
                    spikeRowSize.width, spikeRowSize.height};
    };
    return {{row(0.36), row(0.64)}};
}

std::array<Triangle, 8> spikeTriangles(Rect row)
{
    std::array<Triangle, 8> triangles;
    // A row 96 wide gives bases of 12; starting at x = 360, the first spans 360 to 372 with its
    // apex at 366.
    double u = row.width() / 8;
    for (int i = 0; i < 8; ++i) {
        double x = row.minX() + u * i;
        triangles[i] = {{{x, row.minY()}, {x + u, row.minY()}, {x + u / 2, row.maxY()}}};
    }
    return triangles;
}

std::array<FloorSawAnchor, 4> floorSawAnchors(Size arena)
{
    Inner r = inner(arena);
    auto at = [&](double fx, double fy) { return Point{r.minX + fx * r.width, r.minY + fy * r.height}; };
    // Each id equals its position in the list. Saws on the same diagonal share a heading.
    return {{
        {0, at(0.34, 0.35), 0},
        {1, at(0.66, 0.35), pi / 2},
        {2, at(0.34, 0.65), pi / 2},
        {3, at(0.66, 0.65), 0},
    }};
}

} // namespace clanktide::HazardLayout
