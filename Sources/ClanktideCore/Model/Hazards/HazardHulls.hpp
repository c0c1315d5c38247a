#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"

// The hulls of the arena's fixed hazards: what the furniture draws and what the match tests for
// hits, built once here so that a match with nodes and a headless one cut with the same points.
// Outlines are made by `ContactGeometry::vertices` (counter-clockwise, each corner in 12 steps).
// Every placement has a form that fills a caller's list, reusing its storage, for the fight slice.
namespace clanktide::HazardHulls {

using platform::geometry::Point;
using platform::geometry::Rect;

// A corner hammer's head, in the head's own frame.
inline constexpr Rect hammerHeadBounds{-10, -18, 20, 36};
inline constexpr double hammerHeadCornerRadius = 2;
const Polygon& hammerHead();

// The striped pad under a hammer's pivot: the square (pivot − 22, 44 × 44) as four corners from
// its lower left, counter-clockwise.
inline constexpr double hammerPadHalfSide = 22;
Polygon hammerPad(Point pivot);
void hammerPad(Point pivot, Polygon& into);

// The wall saw: a disc with twelve teeth standing out around it.
inline constexpr double sawBladeRadius = 22;
inline constexpr double sawToothDistance = sawBladeRadius + 4;
inline constexpr int sawDiscPoints = 64;
inline constexpr int sawToothCount = 12;
inline constexpr Rect sawToothBounds{-2.5, -4, 5, 8};
inline constexpr double sawToothCornerRadius = 0.5;
// One tooth about its own centre.
const Polygon& sawTooth();
// The farthest point of a tooth from its centre.
double sawToothRadius();
// The angle of tooth i about the blade's centre; the tooth itself is turned a quarter turn more.
double sawToothAngle(int i);
// The 64-point disc about a centre: exactly `ContactGeometry::circle(center, 22, 64)`.
Polygon sawDisc(Point center);
void sawDisc(Point center, Polygon& into);
// The disc about `center`, then the twelve teeth in order, turned with the blade by `bladeRotation`.
PolygonList sawCuttingMaterial(Point center, double bladeRotation);
void sawCuttingMaterial(Point center, double bladeRotation, PolygonList& into);

// A rail screw's barrel, in the screw's own frame.
inline constexpr Rect screwBarrelBounds{-56, -9, 112, 18};
inline constexpr double screwBarrelCornerRadius = 3;
const Polygon& screwBarrel();
// The barrel moved to the screw's position, as a one-polygon material.
PolygonList screwCuttingMaterial(Point position);
void screwCuttingMaterial(Point position, PolygonList& into);

// The solid strip a spike row stands on: its width, 6 high, directly below it, as four corners
// from its lower left, counter-clockwise.
inline constexpr double spikeStripHeight = 6;
Polygon spikeSolidStrip(Rect row);
void spikeSolidStrip(Rect row, Polygon& into);

} // namespace clanktide::HazardHulls
