#pragma once

#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <array>
#include <vector>

// The backdrop's geometry as plain numbers, in world coordinates (origin bottom left, y up): the
// playfield, the spawn points and where the rails, walls and bays put their marks.
namespace clanktide::ArenaLayout {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

// Smallest size the backdrop builds for (both sides must exceed it) and the largest it accepts.
inline constexpr double minimumWidth = 280, minimumHeight = 220;
inline constexpr double largestSide = 16384;
// Whether a layout size is one the backdrop builds for.
bool isBuildable(Size size);

// (16, 16, max(w − 32, 40), max(h − 32, 40)).
Rect playfield(Size size);

struct SpawnPoints {
    Point player;
    Point opponent;
    friend constexpr bool operator==(SpawnPoints, SpawnPoints) = default;
};
// Each machine a quarter of the playfield (at most 151) in from its corner: the player's lower
// left, the opponent's upper right.
SpawnPoints spawnPoints(Size size);

// The pit bays under the playfield's bottom edge.
struct PitBays {
    double bayWidth, pitch, slotWidth, lensOffset, stripeOffset, stripeWidth;
    double playerX, opponentX, y;
};
PitBays pitBays(Rect playfield);

// Joint positions along a rail from `start` to `end` (every 70 after the start, up to 12 before
// the end, inclusive).
std::vector<double> railJoints(double start, double end);
// Bolt positions from `start` + 48 every 240 while below `end` − 40.
std::vector<double> railBolts(double start, double end);

// The safety wall's side k (0 bottom, 1 right, 2 top, 3 left) of `wall`: start and end.
std::array<Point, 2> wallSide(Rect wall, int k);
// Marks along a side of length `length`: floor(length / 14), at least 1, intervals (one more mark).
int wallMarkIntervals(double length);

// The playfield grown by 1.6: the rectangle the boundary lights run along.
Rect lightBounds(Rect playfield);
// Boundary light n = 4s + i: the quarter i of side s of the light bounds, start and end.
std::array<Point, 2> boundaryLightSegment(Rect playfield, int n);

// A path of one straight segment.
platform::geometry::Path segment(Point a, Point b);

// The spawn arrow's turn: its long side points from `point` at `facing`.
double arrowRotation(Point point, Point facing);

} // namespace clanktide::ArenaLayout
