#pragma once

#include "Platform/Geometry/Rect.hpp"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace platform::shell::qt {

// The y-up desktop has its origin at the primary screen's bottom-left; Qt's is y-down from the
// virtual desktop's origin. These convert at the edge only.
inline double primaryBottom()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    QRect g = primary->geometry();
    return double(g.y() + g.height());
}

inline geometry::Rect fromQt(const QRect& r)
{
    return {double(r.x()), primaryBottom() - double(r.y() + r.height()), double(r.width()),
            double(r.height())};
}

inline geometry::Rect fromQt(const QRectF& r)
{
    return {r.x(), primaryBottom() - (r.y() + r.height()), r.width(), r.height()};
}

inline QRect toQt(geometry::Rect r)
{
    r = r.standardized();
    double top = primaryBottom() - r.maxY();
    return QRect(int(std::lround(r.minX())), int(std::lround(top)), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

} // namespace platform::shell::qt
