#include "FuzzCheck.hpp"

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <cmath>

// A flame machine's own port, sometimes bent out of shape, at a pose, against blockers around its
// outlet (some with points anywhere in double's range): the flame is finite, convex and
// counter-clockwise, no larger than the cone and, for a pose of ordinary size, inside the placed cone.

namespace fuzz {

using namespace clanktide;
namespace cg = ContactGeometry;
using platform::geometry::Point;

void checkFlameReach(std::span<const std::uint8_t> bytes)
{
    ByteReader in(bytes);
    const BotKind kinds[] = {BotKind::splitjaw, BotKind::rivet, BotKind::compass};
    const std::uint8_t mode = in.byte();
    const BotKind kind = kinds[mode % 3];
    BotFlamePort port = *BotDamageGeometry::of(kind).flamePort();
    if (mode & 0x04) port.halfWidth = in.anyDouble();
    if (mode & 0x08) port.halfAngle = in.anyDouble();
    if (mode & 0x10) port.outlet = {in.anyDouble(), in.anyDouble()};
    const bool wildPose = mode & 0x20;
    WeaponPose pose{kind,  {in.value(1000, wildPose), in.value(1000, wildPose)}, in.value(4, wildPose), 0,
                    false, wildPose ? in.anyDouble() : 0.25 + in.byte() / 64.0};

    // Blockers are written relative to the outlet in the machine's frame, then placed by the pose.
    const std::size_t count = in.byte() % 6;
    PolygonList local;
    for (std::size_t b = 0; b < count; ++b) {
        const std::uint8_t shape = in.byte();
        Polygon polygon(3 + shape % 8);
        for (Point& p : polygon) {
            const bool wild = (shape & 0x80) && in.byte() < 32;
            p = {port.outlet.x + in.value(40, wild), port.outlet.y + in.value(40, wild) + 30};
        }
        local.push_back(std::move(polygon));
    }
    const PolygonList blockers = BotMaterial::world(local, pose);
    const PolygonList flame = FlameWeapon::exposed(port, pose, blockers);

    const Polygon cone = FlameWeapon::cone(port, kind);
    if (cone.empty()) {
        expect(flame.empty(), "a port without a cone has no flame");
        return;
    }
    const bool ordinary = std::abs(pose.origin.x) < 1e4 && std::abs(pose.origin.y) < 1e4 &&
                          std::isfinite(pose.heading) && std::abs(pose.heading) < 1e3 && pose.scale > 1e-2 &&
                          pose.scale < 1e2 && std::abs(port.outlet.x) < 1e3 &&
                          std::abs(port.outlet.y) < 1e3 && port.halfWidth < 1e3;
    if (!ordinary) return;
    const Polygon placed = BotMaterial::world(PolygonList{cone}, pose)[0];
    const double coneArea = cg::area(placed);
    double total = 0;
    for (const Polygon& piece : flame) {
        for (const Point p : piece) {
            expect(std::isfinite(p.x) && std::isfinite(p.y), "flame points are finite");
            expect(cg::contains(p, placed), "the flame lies inside the placed cone");
        }
        expect(cg::area(piece) > 0, "flame pieces are counter-clockwise");
        total += cg::area(piece);
    }
    expect(total <= coneArea * (1 + 1e-9) + 1e-9, "the flame is no larger than its cone");
}

} // namespace fuzz
