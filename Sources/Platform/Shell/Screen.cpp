/*
 * Turns Qt's connected screens into plain values. Each query builds a fresh list through
 * screens(), which puts the primary first, derives numbers from the output names and converts
 * frames to y-up points; the other lookups pick from that list, so nothing is cached between
 * calls.
 */
#include "Platform/Shell/Screen.hpp"

#include "Platform/Shell/Private/QtGeometry.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <set>

namespace platform::shell {

namespace {

std::uint32_t fnv1a(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    // Bytes are taken as unsigned, so names beyond ASCII hash the same whether char is signed or
    // not. The multiplication wraps at 32 bits, as the hash requires.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

Screen screenOf(const QScreen& screen, std::uint32_t number)
{
    Screen out;
    out.name = screen.name().toStdString();
    out.number = number;
    out.frame = qt::fromQt(screen.geometry());
    out.visibleFrame = qt::fromQt(screen.availableGeometry());
    // A ratio that is not positive becomes 1, so callers can divide by the scale.
    out.backingScale = screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1;
    double rate = screen.refreshRate();
    out.maximumFramesPerSecond = rate > 0 ? rate : 60;
    return out;
}

// Qt lists the primary first only on some platforms.
QList<QScreen*> orderedScreens()
{
    if (!QGuiApplication::instance()) return {};
    QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    auto at = std::find(list.begin(), list.end(), primary);
    // Rotating keeps the order of the others, which a swap would not: A, B, P, C with primary P
    // becomes P, A, B, C. If there is no primary in the list, it stays as Qt gave it.
    if (at != list.end() && at != list.begin()) std::rotate(list.begin(), at, at + 1);
    return list;
}

} // namespace

std::vector<std::uint32_t> screenNumbers(const std::vector<std::string>& names)
{
    std::vector<std::uint32_t> out;
    std::set<std::uint32_t> taken;
    for (const std::string& name : names) {
        std::uint32_t n = fnv1a(name);
        if (n == 0) n = 1;
        // Two outputs with the same name hashing to 4294967295 get that number and then 1, since
        // the increment wraps to 0 and 0 is skipped.
        while (taken.count(n)) {
            ++n;
            if (n == 0) n = 1;
        }
        taken.insert(n);
        out.push_back(n);
    }
    return out;
}

std::vector<Screen> Screen::screens()
{
    QList<QScreen*> list = orderedScreens();
    std::vector<std::string> names;
    for (QScreen* s : list)
        names.push_back(s->name().toStdString());
    // Numbers come back in the order of the names, so the same index serves both lists below.
    std::vector<std::uint32_t> numbers = screenNumbers(names);
    std::vector<Screen> out;
    for (qsizetype i = 0; i < list.size(); ++i)
        out.push_back(screenOf(*list[i], numbers[size_t(i)]));
    return out;
}

std::optional<Screen> Screen::primary()
{
    auto all = screens();
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<Screen> Screen::main()
{
    auto all = screens();
    if (all.empty()) return std::nullopt;
    // Without a focused window, or if no screen has its screen's name, the primary is returned.
    if (QWindow* key = QGuiApplication::focusWindow()) {
        QString name = key->screen() ? key->screen()->name() : QString();
        for (const Screen& s : all)
            if (QString::fromStdString(s.name) == name) return s;
    }
    return all.front();
}

std::optional<Screen> Screen::withNumber(std::uint32_t number)
{
    for (const Screen& s : screens())
        if (s.number == number) return s;
    return std::nullopt;
}

} // namespace platform::shell
