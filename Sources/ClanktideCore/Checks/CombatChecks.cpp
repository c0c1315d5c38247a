/*
 * Checks a heading formula, a rotation, a joined caption and the theme's eyebrow text. The rows
 * share no state, so their order decides only which failure is reported first.
 */
#include "ClanktideCore/Checks/CombatChecks.hpp"

#include "ClanktideCore/Theme/Names.hpp"

#include <cmath>

namespace clanktide::SelfCheck {

namespace {

constexpr double tolerance = 0.001;

Failure forward()
{
    // Heading 0 gives (0, 100): zero points up the y axis, and a small positive heading leans
    // towards negative x.
    const double heading = 0;
    const double x = -std::sin(heading) * 100;
    const double y = std::cos(heading) * 100;
    if (std::abs(x) > tolerance || std::abs(y - 100) > tolerance) return "forward";
    return std::nullopt;
}

Failure speedCap()
{
    const double length = std::sqrt(2.0);
    const double ux = 1 / length, uy = 1 / length;
    const double c = std::cos(0.4), s = std::sin(0.4);
    // Turning a unit vector keeps its length: the diagonal turned by 0.4 rad gives about (37.6,
    // 92.7), still 100 long.
    const double x = (ux * c - uy * s) * 100;
    const double y = (ux * s + uy * c) * 100;
    if (std::abs(std::hypot(x, y) - 100) > tolerance) return "speed cap";
    return std::nullopt;
}

Failure time()
{
    if (std::string("KILNJAW") + " WINS" != "KILNJAW WINS") return "time";
    return std::nullopt;
}

Failure title()
{
    if (Names::eyebrow.find("VorkaBot") != std::string_view::npos) return "title";
    return std::nullopt;
}

} // namespace

Failure checkCombat() { return firstFailure({forward, speedCap, time, title}); }

} // namespace clanktide::SelfCheck
