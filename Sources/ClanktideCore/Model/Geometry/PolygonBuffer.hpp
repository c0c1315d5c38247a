#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace clanktide {

// A working list of polygons packed into one point array. Kept and reused, it stops allocating once
// it has held its largest load, which suits chains of clipping in the simulation's hot path.
class PolygonBuffer {
public:
    void clear()
    {
        points_.clear();
        ends_.clear();
    }

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    std::span<const platform::geometry::Point> operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::span<const platform::geometry::Point>(points_).subspan(begin, ends_[i] - begin);
    }

    // The polygon must not be one of this buffer's own.
    void add(std::span<const platform::geometry::Point> polygon)
    {
        points_.insert(points_.end(), polygon.begin(), polygon.end());
        ends_.push_back(points_.size());
    }

    void addReversed(std::span<const platform::geometry::Point> polygon)
    {
        points_.insert(points_.end(), polygon.rbegin(), polygon.rend());
        ends_.push_back(points_.size());
    }

    // Into a list kept by the caller, reusing the storage of its polygons.
    void copyTo(PolygonList& into) const
    {
        into.resize(size());
        for (std::size_t i = 0; i < size(); ++i)
            into[i].assign((*this)[i].begin(), (*this)[i].end());
    }

private:
    std::vector<platform::geometry::Point> points_;
    std::vector<std::size_t> ends_;
};

} // namespace clanktide
