#pragma once

#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Turning.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"
#include "Platform/Geometry/Point.hpp"

#include <cmath>
#include <cstddef>

namespace clanktide::sweep {

// Local points into the arena by a pose, exactly as `BotMaterial::world` places them, bit for bit.
struct Placement {
    platform::geometry::Point origin;
    double cs = 1, ss = 0, scale = 1;

    explicit Placement(const WeaponPose& pose)
        : origin(pose.origin), cs(std::cos(pose.heading) * pose.scale),
          ss(std::sin(pose.heading) * pose.scale), scale(pose.scale)
    {
    }

    // The same placement, with the heading's cosine and sine kept from the last pose when it is the same.
    Placement(const WeaponPose& pose, Turning& turning) : origin(pose.origin), scale(pose.scale)
    {
        turning.turnTo(pose.heading);
        cs = turning.cos * pose.scale;
        ss = turning.sin * pose.scale;
    }

    platform::geometry::Point operator()(platform::geometry::Point q) const
    {
        return {origin.x + cs * q.x - ss * q.y, origin.y + ss * q.x + cs * q.y};
    }

    // Into a kept polygon, which keeps its storage.
    void operator()(const Polygon& local, Polygon& into) const
    {
        into.resize(local.size());
        for (std::size_t k = 0; k < local.size(); ++k)
            into[k] = (*this)(local[k]);
    }

    // A bound moves with its polygon and grows with the scale.
    PolygonBound operator()(const PolygonBound& local) const
    {
        return {(*this)(local.center), local.radius * std::abs(scale), local.reach * std::abs(scale)};
    }
};

} // namespace clanktide::sweep
