#include "Platform/Graphics/PathUnion.hpp"

#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform::graphics;
using platform::geometry::FillRule;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

double signedArea(const std::vector<Point>& polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// Coverage of the paths filled one by one, and of their union, on the same canvas: any pixel
// that differs is a fault of the union (both sides are rasterised the same way).
void expectSameFill(const std::vector<Path>& paths, const Path& united)
{
    Bitmap each(96, 96), once(96, 96);
    each.fill({});
    once.fill({});
    {
        Canvas canvas(each);
        canvas.setAntialiasing(false);
        canvas.setFillColor(Color::white());
        for (const Path& path : paths)
            canvas.fill(path);
    }
    {
        Canvas canvas(once);
        canvas.setAntialiasing(false);
        canvas.setFillColor(Color::white());
        canvas.fill(united, FillRule::nonZero);
    }
    int differing = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            if (each.at(x, y).a != once.at(x, y).a) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(PathUnion, OverlappingDisjointTouchingAndRingedHulls)
{
    struct Case {
        const char* what;
        std::vector<Path> paths;
        std::size_t outlines;
        double area;
    };
    const Case cases[] = {
        {"overlapping", {Path::rect({10, 10, 40, 40}), Path::rect({30, 30, 40, 40})}, 1, 2 * 1600 - 400},
        {"disjoint", {Path::rect({5, 5, 20, 20}), Path::rect({60, 60, 20, 20})}, 2, 800},
        {"touching", {Path::rect({10, 10, 30, 30}), Path::rect({40, 10, 30, 30})}, 1, 1800},
        // Four bars around a hole: the hole stays open under the non-zero rule.
        {"ring",
         {Path::rect({10, 10, 60, 10}), Path::rect({10, 60, 60, 10}), Path::rect({10, 10, 10, 60}),
          Path::rect({60, 10, 10, 60})},
         2,
         3600 - 1600},
        // A clockwise hull covers the same as a counter-clockwise one.
        {"clockwise", {Path::polygon(std::vector<Point>{{10, 10}, {10, 50}, {50, 50}, {50, 10}})}, 1, 1600},
        {"empty", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Path united = unionOf(c.paths);
        const auto outlines = united.flattened();
        EXPECT_EQ(outlines.size(), c.outlines);
        double area = 0;
        for (const auto& outline : outlines)
            area += signedArea(outline);
        EXPECT_NEAR(area, c.area, 1e-6);
        expectSameFill(c.paths, united);
        for (const auto& outline : outlines)
            for (Point p : outline)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // Overlapping squares leave no edge inside: the outline is the eight outer corners (a
    // flattened outline repeats its first point), and touching ones keep only the four outer.
    EXPECT_EQ(unionOf(cases[0].paths).flattened().front().size(), 8u + 1);
    EXPECT_EQ(unionOf(cases[2].paths).flattened().front().size(), 4u + 1);
}

TEST(PathUnion, CurvedAndManyHulls)
{
    std::vector<Path> paths = {Path::circle({48, 48}, 30), Path::roundedRect({20, 20, 56, 20}, 6)};
    for (int i = 0; i < 6; ++i)
        paths.push_back(Path::rect({8.0 + 12 * i, 70, 9, 14}));
    expectSameFill(paths, unionOf(paths));
}

} // namespace
