/*
 * Turns a layout size or rectangle into coordinates with functions that hold no state, so they may
 * be called in any order. The spawn points derive from the playfield, and the bays and boundary
 * lights take it as their rectangle. The lights reuse the wall's side numbering, so both run
 * counterclockwise from the lower left corner.
 */
#include "ClanktideCore/Arena/ArenaLayout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide::ArenaLayout {

bool isBuildable(Size size)
{
    // Comparisons that NaN fails; an infinite or huge side would make infinite bitmaps.
    return size.width > minimumWidth && size.height > minimumHeight && size.width <= largestSide &&
           size.height <= largestSide;
}

Rect playfield(Size size)
{
    return {16, 16, std::max(size.width - 32, 40.0), std::max(size.height - 32, 40.0)};
}

SpawnPoints spawnPoints(Size size)
{
    Rect p = playfield(size);
    // A 1000 by 600 size gives a 968 by 568 playfield, so dx is capped at 151 and dy is 142: the
    // player stands at (167, 158), the opponent at (833, 442).
    double dx = std::min(p.width() * 0.25, 151.0), dy = std::min(p.height() * 0.25, 151.0);
    return {{p.minX() + dx, p.minY() + dy}, {p.maxX() - dx, p.maxY() - dy}};
}

PitBays pitBays(Rect p)
{
    PitBays b{};
    // A width of 968 hits the cap: bays of 160, pitch 50, slots of 42. At 248 the bays are 44
    // wide, and the lower limits hold lens offset and stripe width at 1 where they would turn
    // negative.
    b.bayWidth = std::min(std::max((p.width() - 160) * 0.5, 24.0), 160.0);
    b.pitch = (b.bayWidth - 10) / 3;
    b.slotWidth = std::max(b.pitch - 8, 2.0);
    b.lensOffset = std::max(b.slotWidth - 5, 1.0);
    b.stripeOffset = std::min(b.slotWidth * 0.25, 3.0);
    b.stripeWidth = std::max(b.slotWidth - 12, 1.0);
    b.playerX = p.midX() - 64 - b.bayWidth;
    b.opponentX = p.midX() + 64;
    b.y = p.minY() - 9;
    return b;
}

std::vector<double> railJoints(double start, double end)
{
    std::vector<double> joints;
    for (double x = start + 70; x <= end - 12; x += 70)
        joints.push_back(x);
    return joints;
}

std::vector<double> railBolts(double start, double end)
{
    std::vector<double> bolts;
    for (double x = start + 48; x < end - 40; x += 240)
        bolts.push_back(x);
    return bolts;
}

std::array<Point, 2> wallSide(Rect wall, int k)
{
    const std::array<Point, 4> corners{Point{wall.minX(), wall.minY()}, Point{wall.maxX(), wall.minY()},
                                       Point{wall.maxX(), wall.maxY()}, Point{wall.minX(), wall.maxY()}};
    return {corners[size_t(k % 4)], corners[size_t((k + 1) % 4)]};
}

int wallMarkIntervals(double length) { return std::max(int(std::floor(length / 14)), 1); }

Rect lightBounds(Rect p) { return p.insetBy(-1.6, -1.6); }

std::array<Point, 2> boundaryLightSegment(Rect p, int n)
{
    Rect r = lightBounds(p);
    auto [a, b] = wallSide(r, n / 4);
    // Light 6 is side 1, quarter 2: from halfway to three quarters up the right side.
    int i = n % 4;
    auto at = [&](double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    return {at(i / 4.0), at((i + 1) / 4.0)};
}

platform::geometry::Path segment(Point a, Point b)
{
    platform::geometry::Path p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

double arrowRotation(Point point, Point facing)
{
    return std::atan2(facing.y - point.y, facing.x - point.x) - std::numbers::pi / 2;
}

} // namespace clanktide::ArenaLayout
