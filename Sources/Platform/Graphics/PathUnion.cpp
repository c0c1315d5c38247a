#include "Platform/Graphics/PathUnion.hpp"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <vector>

namespace platform::graphics {

using geometry::Path;
using geometry::Point;

namespace {

QPainterPath qtPolygons(const Path& path)
{
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (const std::vector<Point>& polygon : path.flattened()) {
        if (polygon.size() < 3) continue;
        QPolygonF q;
        q.reserve(static_cast<qsizetype>(polygon.size()));
        for (Point p : polygon)
            q.append({p.x, p.y});
        out.addPolygon(q);
        out.closeSubpath();
    }
    return out;
}

double signedArea(const QPolygonF& polygon)
{
    double twice = 0;
    for (qsizetype i = 0, n = polygon.size(); i < n; ++i) {
        const QPointF a = polygon[i], b = polygon[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

// Even-odd containment of a point by the other outlines: the nesting depth of an outline.
int depthOf(const QList<QPolygonF>& outlines, qsizetype self)
{
    const QPolygonF& polygon = outlines[self];
    // A point just inside the outline's first edge stands for the whole outline, which touches
    // no other.
    const QPointF a = polygon[0], b = polygon[1];
    const QPointF mid = (a + b) / 2;
    int depth = 0;
    for (qsizetype i = 0; i < outlines.size(); ++i)
        if (i != self && outlines[i].containsPoint(mid, Qt::OddEvenFill)) ++depth;
    return depth;
}

} // namespace

Path unionOf(std::span<const Path> paths)
{
    QPainterPath united;
    united.setFillRule(Qt::WindingFill);
    for (const Path& path : paths) {
        const QPainterPath next = qtPolygons(path);
        if (next.isEmpty()) continue;
        united = united.isEmpty() ? next.simplified() : united.united(next);
    }
    // Outlines that only touch come out of the clipper apart; simplifying joins them.
    united = united.simplified();
    QList<QPolygonF> outlines;
    for (QPolygonF polygon : united.toSubpathPolygons()) {
        // Closed polygons repeat their first point at the end.
        if (polygon.size() > 1 && polygon.first() == polygon.last()) polygon.removeLast();
        if (polygon.size() >= 3 && std::abs(signedArea(polygon)) > 1e-12) outlines.append(polygon);
    }
    Path out;
    for (qsizetype i = 0; i < outlines.size(); ++i) {
        QPolygonF polygon = outlines[i];
        const bool hole = depthOf(outlines, i) % 2 == 1;
        if ((signedArea(polygon) > 0) == hole) std::reverse(polygon.begin(), polygon.end());
        out.moveTo({polygon[0].x(), polygon[0].y()});
        for (qsizetype k = 1; k < polygon.size(); ++k)
            out.lineTo({polygon[k].x(), polygon[k].y()});
        out.close();
    }
    return out;
}

} // namespace platform::graphics
