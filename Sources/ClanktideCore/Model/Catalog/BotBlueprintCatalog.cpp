/*
 * Describes ten machines as literal data and keeps them in one table for the life of the program.
 * Each builder hands the constructor its chassis polygons, no separate occlusion, wheels as centre
 * then size, parts, mechanism, touch reach, shadow size and mass, with +y as the front. A shape
 * that serves as both chassis and part is held in a local and used twice, so the two cannot drift
 * apart. Whether a part does damage depends on its closing flag and not on its role, because the
 * constructor gathers weapon parts by that flag alone.
 */
#include "ClanktideCore/Model/Catalog/BlueprintShapes.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"

#include <numbers>

namespace clanktide {

namespace {

using BlueprintShapes::circle;
using BlueprintShapes::teeth;
using platform::geometry::Point;
using Role = BotPartRole;
using Material = BotPartMaterial;
using Motion = BotPartMotion;
using Style = BotWheelStyle;

constexpr double pi = std::numbers::pi;

// Parts on one shaft share this motion and one pivot, so they keep their angle to each other at
// every phase. A different motion for one of them would part a cutter from the disc that carries
// it.
constexpr Motion spinning = Motion::spin(1, 0);
constexpr Motion fixed = Motion::fixed();

// The shell is fixed armour, while the cap, its inlays and the cutters turn together about the
// centre. Only the cutters do damage, which makes four weapon polygons, one per tooth.
BotBlueprint brasscap()
{
    // The argument is a radius, and the point count stays at its default. The cutters below take
    // the same 27 as their base radius, so a new shell size must be entered there too. Their tips
    // at 35 stand 8 past the shell.
    const Polygon shell = circle(27);
    return BotBlueprint{
        {shell},
        std::nullopt,
        {{{-15, -5}, {10, 16}, Style::covered}, {{15, -5}, {10, 16}, Style::covered}},
        {
            {"core", Role::frame, Material::darkSteel, {circle(24)}, {0, 0}, 2, fixed, false},
            {"outer-shell", Role::armor, Material::steel, {shell}, {0, 0}, 3.8, fixed, false},
            {"cap", Role::armor, Material::titanium, {circle(25)}, {0, 0}, 4, spinning, false},
            {"cap-inlays",
             Role::accent,
             Material::accent,
             {{{-4, 4}, {4, 4}, {4, 21}, {-4, 21}}, {{-4, -21}, {4, -21}, {4, -4}, {-4, -4}}},
             {0, 0},
             4.1,
             spinning,
             false},
            {"rim-cutters",
             Role::weapon,
             Material::cuttingEdge,
             teeth(27, 35, 4),
             {0, 0},
             4.2,
             spinning,
             true},
            {"center-bearing", Role::hub, Material::darkSteel, {circle(7)}, {0, 0}, 4.4, fixed, false},
        },
        BotMechanism::shellSpinner,
        30,
        {82, 78},
        1.2,
    };
}

// Arms and ends are two damaging parts on one spin, six weapon polygons in all. The arms reach out
// to 48 and the ends run from 42 to 54, so they overlap by 6 and the weapon has no gap along its
// length.
BotBlueprint triarch()
{
    const Polygon deck{{-21, -23}, {21, -23}, {25, 14}, {12, 23}, {-12, 23}, {-25, 14}};
    // Drawn once, pointing forward. The inner end starts at y 5, inside the bearing's radius of 9,
    // so it stays within the bearing at each of the three angles.
    const Polygon arm{{-4, 5}, {4, 5}, {4, 48}, {-4, 48}};
    PolygonList arms;
    // These are the angles teeth() works out for a count of 3, which is what puts one end piece on
    // each arm. A different number of arms needs the same count there.
    for (double angle : {0.0, 2 * pi / 3, 4 * pi / 3})
        arms.push_back(BlueprintShapes::turned(arm, angle));
    return BotBlueprint{
        {deck},
        std::nullopt,
        {{{-24, -12}, {11, 18}, Style::tread}, {{24, -12}, {11, 18}, Style::tread}},
        {
            {"deck", Role::armor, Material::steel, {deck}, {0, 0}, 3, fixed, false},
            {"rear-inlay",
             Role::accent,
             Material::accent,
             {{{-16, -18}, {16, -18}, {16, -11}, {-16, -11}}},
             {0, 0},
             3.1,
             fixed,
             false},
            {"rotor-arms", Role::weapon, Material::darkSteel, arms, {0, 0}, 5, spinning, true},
            {"rotor-ends",
             Role::weapon,
             Material::cuttingEdge,
             teeth(45, 54, 3),
             {0, 0},
             5.1,
             spinning,
             true},
            {"bearing", Role::hub, Material::titanium, {circle(9)}, {0, 0}, 5.3, fixed, false},
        },
        BotMechanism::triRotor,
        32,
        {82, 68},
        1.12,
    };
}

// The bar turns about a point 7 ahead of the machine's centre, so its reach depends on its angle:
// the insert ends get to y 58 when it points forward, past the fork tips at 40, but only to y -44
// at the back. Crossbar, inserts and hub have to keep the same pivot. The inserts begin at 41, 5
// inside the bar's end at 46.
BotBlueprint redshift()
{
    const Polygon deck{{-29, -25}, {29, -25}, {20, 15}, {0, 29}, {-20, 15}};
    // The forks start at y 10, well inside the deck, and enter the chassis as polygons of their
    // own. With the deck and two wheels that makes five hulls.
    const PolygonList forks{{{-23, 10}, {-17, 10}, {-17, 40}, {-23, 40}},
                            {{17, 10}, {23, 10}, {23, 40}, {17, 40}}};
    return BotBlueprint{
        {deck, forks[0], forks[1]},
        std::nullopt,
        {{{-28, -12}, {13, 23}, Style::tread}, {{28, -12}, {13, 23}, Style::tread}},
        {
            {"delta-deck", Role::armor, Material::titanium, {deck}, {0, 0}, 3, fixed, false},
            {"forks", Role::frame, Material::steel, forks, {0, 0}, 2, fixed, false},
            {"spine",
             Role::accent,
             Material::accent,
             {{{-5, -20}, {5, -20}, {5, 14}, {-5, 14}}},
             {0, 0},
             3.1,
             fixed,
             false},
            {"crossbar",
             Role::weapon,
             Material::darkSteel,
             {{{-46, -5}, {46, -5}, {46, 5}, {-46, 5}}},
             {0, 7},
             5,
             spinning,
             true},
            {"bar-inserts",
             Role::weapon,
             Material::cuttingEdge,
             {{{-51, -6}, {-41, -6}, {-41, 6}, {-51, 6}}, {{41, -6}, {51, -6}, {51, 6}, {41, 6}}},
             {0, 7},
             5.1,
             spinning,
             true},
            {"hub", Role::hub, Material::steel, {circle(8)}, {0, 7}, 5.3, fixed, false},
        },
        BotMechanism::overheadBar,
        34,
        {94, 74},
        1.1,
    };
}

// The flywheel edge has the weapon role, but it is fixed and its flag is false, so the insert is
// the one polygon that weaponPolygons() returns. The two have pivots of their own, at y 35 and y
// 45, and need moving together.
BotBlueprint splitjaw()
{
    const Polygon deck{{-25, -25}, {25, -25}, {22, 20}, {-22, 20}};
    // The cheeks mirror each other, with the points of each in counter-clockwise order, so a
    // change to one needs the sign-flipped change in the other. Their rear edges at y 16 to 18 lie
    // behind the deck's front at 20, which joins them to it.
    const PolygonList cheeks{{{-30, 16}, {-10, 18}, {-10, 42}, {-34, 42}},
                             {{10, 18}, {30, 16}, {34, 42}, {10, 42}}};
    return BotBlueprint{
        {deck, cheeks[0], cheeks[1]},
        std::nullopt,
        {{{-28, -12}, {13, 25}, Style::tread}, {{28, -12}, {13, 25}, Style::tread}},
        {
            {"deck", Role::armor, Material::darkSteel, {deck}, {0, 0}, 3, fixed, false},
            {"wedge-cheeks", Role::armor, Material::steel, cheeks, {0, 0}, 3.2, fixed, false},
            {"axle",
             Role::frame,
             Material::titanium,
             {{{-13, 27}, {13, 27}, {13, 33}, {-13, 33}}},
             {0, 0},
             3.4,
             fixed,
             false},
            {"flywheel-edge",
             Role::weapon,
             Material::darkSteel,
             {{{-5, -9}, {5, -9}, {5, 9}, {-5, 9}}},
             {0, 35},
             4,
             fixed,
             false},
            {"flywheel-insert",
             Role::weapon,
             Material::cuttingEdge,
             {{{-5, -6}, {5, -6}, {5, 3}, {-5, 3}}},
             {0, 45},
             4.2,
             Motion::axle(3, 0),
             true},
            {"bearing-caps",
             Role::hub,
             Material::steel,
             {{{-11, 27}, {-6, 27}, {-6, 37}, {-11, 37}}, {{6, 27}, {11, 27}, {11, 37}, {6, 37}}},
             {0, 0},
             4.3,
             fixed,
             false},
        },
        BotMechanism::verticalFlywheel,
        38,
        {96, 90},
        1.2,
    };
}

// Only the beater inserts do damage; the beater edge is fixed and its flag is false. The spine
// rails fill x 6 to 10 on both sides, right against the beater's half width of 6, so a wider
// beater means moving the rails.
BotBlueprint rivet()
{
    const Polygon deck{{-29, -26}, {29, -26}, {29, 18}, {-29, 18}};
    PolygonList wedgelets;
    // Each x is a centre line: for -24 the root spans -28 to -20 at y 16 and the tip -27 to -21 at
    // y 34. The roots lie 2 behind the deck's front edge, and the gap from -9 to 9 leaves room for
    // the beater.
    for (double x : {-24.0, -13.0, 13.0, 24.0})
        wedgelets.push_back({{x - 4, 16}, {x + 4, 16}, {x + 3, 34}, {x - 3, 34}});
    PolygonList chassis{deck};
    chassis.insert(chassis.end(), wedgelets.begin(), wedgelets.end());
    // The wheels form pairs at y -17 and y 8. Drive geometry groups axles on exactly equal y, so
    // moving one wheel of a pair would create a third axle.
    const platform::geometry::Size wheel{9, 14};
    return BotBlueprint{
        chassis,
        std::nullopt,
        {{{-29, -17}, wheel, Style::tread},
         {{29, -17}, wheel, Style::tread},
         {{-29, 8}, wheel, Style::tread},
         {{29, 8}, wheel, Style::tread}},
        {
            {"deck", Role::armor, Material::titanium, {deck}, {0, 0}, 3, fixed, false},
            {"wedgelets", Role::frame, Material::steel, wedgelets, {0, 0}, 3, fixed, false},
            {"spine-rails",
             Role::frame,
             Material::darkSteel,
             {{{-10, -10}, {-6, -10}, {-6, 28}, {-10, 28}}, {{6, -10}, {10, -10}, {10, 28}, {6, 28}}},
             {0, 0},
             3.2,
             fixed,
             false},
            {"beater-edge",
             Role::weapon,
             Material::darkSteel,
             {{{-6, -9}, {6, -9}, {6, 9}, {-6, 9}}},
             {0, 28},
             4,
             fixed,
             false},
            {"beater-inserts",
             Role::weapon,
             Material::cuttingEdge,
             {{{-6, -5.5}, {6, -5.5}, {6, 2}, {-6, 2}}},
             {0, 38},
             4.2,
             Motion::axle(2.5, 0),
             true},
            {"rear-plate",
             Role::accent,
             Material::accent,
             {{{-21, -21}, {21, -21}, {21, -14}, {-21, -14}}},
             {0, 0},
             3.1,
             fixed,
             false},
        },
        BotMechanism::verticalBeater,
        36,
        {92, 78},
        1.25,
    };
}

// The plate is the only damaging part, a single weapon polygon. Its rear edge sits at y 24, behind
// the deck's front at 28 and inside the fixed hinge strip from 22 to 27, so plate, hinge and deck
// have to move as a group.
BotBlueprint jackknife()
{
    const Polygon deck{{-18, -37}, {18, -37}, {22, 15}, {14, 28}, {-14, 28}, {-22, 15}};
    // The front pair stands 1 further out on each side than the rear pair, so the tracks are 44
    // and 42.
    const platform::geometry::Size wheel{10, 18};
    // The plate and its inlay take this same motion and the same pivot, which keeps the inlay in
    // place on the plate through the whole stroke.
    const Motion lifting = Motion::lift(0.28);
    return BotBlueprint{
        {deck},
        std::nullopt,
        {{{-21, -23}, wheel, Style::tread},
         {{21, -23}, wheel, Style::tread},
         {{-22, 8}, wheel, Style::tread},
         {{22, 8}, wheel, Style::tread}},
        {
            {"long-deck", Role::armor, Material::steel, {deck}, {0, 0}, 3, fixed, false},
            {"actuator-bed",
             Role::frame,
             Material::darkSteel,
             {{{-8, -25}, {8, -25}, {8, 19}, {-8, 19}}},
             {0, 0},
             3.1,
             fixed,
             false},
            {"plate",
             Role::weapon,
             Material::titanium,
             {{{-13, 0}, {13, 0}, {16, 22}, {-16, 22}}},
             {0, 24},
             4,
             lifting,
             true},
            {"plate-inlay",
             Role::accent,
             Material::accent,
             {{{-3, 3}, {3, 3}, {3, 19}, {-3, 19}}},
             {0, 24},
             4.1,
             lifting,
             false},
            {"hinge",
             Role::hub,
             Material::darkSteel,
             {{{-16, 22}, {16, 22}, {16, 27}, {-16, 27}}},
             {0, 0},
             4.3,
             fixed,
             false},
        },
        BotMechanism::liftingPlate,
        38,
        {68, 108},
        1.25,
    };
}

// Four damaging parts work in mirrored pairs, with the right-hand motions being the left-hand ones
// with both signs flipped. Each jaw is one polygon and each striker two, so weaponPolygons()
// returns 1 + 1 + 2 + 2 = 6.
BotBlueprint mandible()
{
    const Polygon deck{{-24, -26}, {24, -26}, {24, 16}, {-24, 16}};
    // Both sides use this one shape, which works only because it is symmetric about x = 0; a
    // hooked jaw would need a mirrored copy. The same holds for the striker.
    const Polygon jaw{{-4, 0}, {4, 0}, {4, 25}, {0, 34}, {-4, 25}};
    const PolygonList striker{{{-3, 0}, {3, 0}, {3, 21}, {-3, 21}}, {{-8, 20}, {8, 20}, {8, 26}, {-8, 26}}};
    const platform::geometry::Size wheel{14, 21};
    return BotBlueprint{
        {deck},
        std::nullopt,
        {{{-31, -17}, wheel, Style::tread},
         {{31, -17}, wheel, Style::tread},
         {{-31, 12}, wheel, Style::tread},
         {{31, 12}, wheel, Style::tread}},
        {
            {"deck", Role::armor, Material::darkSteel, {deck}, {0, 0}, 3, fixed, false},
            {"armor-spine",
             Role::armor,
             Material::steel,
             {{{-12, -20}, {12, -20}, {12, 9}, {-12, 9}}},
             {0, 0},
             3.2,
             fixed,
             false},
            {"left-jaw",
             Role::weapon,
             Material::titanium,
             {jaw},
             {-19, 14},
             4,
             Motion::swing(0.3, -0.55),
             true},
            {"right-jaw",
             Role::weapon,
             Material::titanium,
             {jaw},
             {19, 14},
             4,
             Motion::swing(-0.3, 0.55),
             true},
            {"left-striker",
             Role::weapon,
             Material::cuttingEdge,
             striker,
             {-24, -10},
             4.2,
             Motion::swing(0.65, -0.2),
             true},
            {"right-striker",
             Role::weapon,
             Material::cuttingEdge,
             striker,
             {24, -10},
             4.2,
             Motion::swing(-0.65, 0.2),
             true},
        },
        BotMechanism::closingJaws,
        40,
        {108, 86},
        1.3,
    };
}

// The saw discs have the weapon role but do no damage; the two rings of eight teeth do, giving 16
// weapon polygons. Arm, hinge, discs and teeth all hang on the one pivot, so the assembly moves by
// changing that point.
BotBlueprint sawbridge()
{
    const Polygon deck{{-25, -28}, {25, -28}, {22, 11}, {-22, 11}};
    PolygonList prongs;
    // The tips slant the same way on each prong instead of mirroring: for x = 12 the corners are
    // (14, 37) and (10, 42). The roots at y 4 lie inside the deck, whose front is at 11.
    for (double x : {-24.0, -12.0, 12.0, 24.0})
        prongs.push_back({{x - 3, 4}, {x + 3, 4}, {x + 2, 37}, {x - 2, 42}});
    PolygonList chassis{deck};
    chassis.insert(chassis.end(), prongs.begin(), prongs.end());
    const Point pivot{0, 6};
    // The offset of 31 is the length of the swing arm, and the limits repeat the arm's own swing,
    // so the saws stay at its end. Change the arm and both orbits together. At 9 to each side the
    // discs of radius 10 overlap by 2.
    const Motion left = Motion::orbit({-9, 31}, -0.55, 0.55, 3);
    const Motion right = Motion::orbit({9, 31}, -0.55, 0.55, 3);
    return BotBlueprint{
        chassis,
        std::nullopt,
        {{{-27, -17}, {10, 17}, Style::tread}, {{27, -17}, {10, 17}, Style::tread}},
        {
            {"deck", Role::armor, Material::steel, {deck}, {0, 0}, 3, fixed, false},
            {"forks", Role::frame, Material::darkSteel, prongs, {0, 0}, 2, fixed, false},
            {"swing-arm",
             Role::frame,
             Material::titanium,
             {{{-4, 0}, {4, 0}, {4, 31}, {-4, 31}}},
             pivot,
             4,
             Motion::swing(-0.55, 0.55),
             false},
            {"hinge", Role::hub, Material::darkSteel, {circle(6)}, pivot, 4.5, fixed, false},
            {"left-saw", Role::weapon, Material::steel, {circle(10)}, pivot, 4.2, left, false},
            {"left-teeth", Role::weapon, Material::cuttingEdge, teeth(10, 14, 8), pivot, 4.3, left, true},
            {"right-saw", Role::weapon, Material::steel, {circle(10)}, pivot, 4.2, right, false},
            {"right-teeth", Role::weapon, Material::cuttingEdge, teeth(10, 14, 8), pivot, 4.3, right, true},
        },
        BotMechanism::sweepingSaws,
        38,
        {88, 94},
        1.1,
    };
}

// The saw hangs off the centre line at the end of a fixed boom, so the machine's reach differs
// from left to right. Its teeth span x -7 to 29 and get to y 59 in front. The disc itself does no
// damage; the ten teeth are the weapon polygons.
BotBlueprint compass()
{
    // Two halves stand 6 apart, and the middle piece, 10 wide, overlaps each by 2 to close the
    // gap.
    const PolygonList deck{
        {{-32, -19}, {-3, -24}, {-3, 21}, {-25, 25}},
        {{3, -24}, {32, -19}, {25, 25}, {3, 21}},
        {{-5, -16}, {5, -16}, {5, 14}, {-5, 14}},
    };
    const platform::geometry::Size wheel{11, 13};
    // Saw, teeth and hub share this point. The boom's end is written out separately around it, so
    // moving the saw means redrawing the boom.
    const Point sawPivot{11, 41};
    return BotBlueprint{
        deck,
        std::nullopt,
        {{{-28, -13}, wheel, Style::omni},
         {{28, -13}, wheel, Style::omni},
         {{-26, 14}, wheel, Style::omni},
         {{26, 14}, wheel, Style::omni}},
        {
            {"split-deck", Role::armor, Material::titanium, deck, {0, 0}, 3, fixed, false},
            {"boom",
             Role::frame,
             Material::darkSteel,
             {{{-5, 4}, {3, 2}, {15, 42}, {7, 44}}},
             {0, 0},
             4,
             fixed,
             false},
            {"saw", Role::weapon, Material::steel, {circle(14)}, sawPivot, 4.2, spinning, false},
            {"saw-teeth", Role::weapon, Material::cuttingEdge, teeth(14, 18, 10), sawPivot, 4.3, spinning,
             true},
            {"hub", Role::hub, Material::darkSteel, {circle(5)}, sawPivot, 4.5, fixed, false},
        },
        BotMechanism::offsetSaw,
        38,
        {98, 90},
        1.18,
    };
}

// The rotor sits partly beneath the wing: centred at y 25 with teeth out to 28, it reaches from y
// -3 to y 53. Only the three teeth do damage, while the disc counts toward the visual radius
// alone.
BotBlueprint razorwake()
{
    // The outline has a notch in front, at (0, 9) between tips at y 19, so as one polygon it would
    // be concave. Split along x = 0, each half is convex.
    const PolygonList wing{
        {{-36, 19}, {-24, -24}, {0, -24}, {0, 9}},
        {{0, -24}, {24, -24}, {36, 19}, {0, 9}},
    };
    const Point rotorPivot{0, 25};
    return BotBlueprint{
        wing,
        std::nullopt,
        {{{-29, -13}, {12, 22}, Style::tread}, {{29, -13}, {12, 22}, Style::tread}},
        {
            {"wing", Role::armor, Material::darkSteel, wing, {0, 0}, 3, fixed, false},
            {"wing-inlays",
             Role::accent,
             Material::accent,
             {{{-28, 11}, {-21, -17}, {-10, -17}, {-9, 4}}, {{10, -17}, {21, -17}, {28, 11}, {9, 4}}},
             {0, 0},
             3.1,
             fixed,
             false},
            {"undercutter", Role::weapon, Material::steel, {circle(22)}, rotorPivot, 1, spinning, false},
            {"low-teeth", Role::weapon, Material::cuttingEdge, teeth(22, 28, 3), rotorPivot, 1.1, spinning,
             true},
            {"bearing", Role::hub, Material::titanium, {circle(7)}, rotorPivot, 3.4, fixed, false},
        },
        BotMechanism::undercutter,
        40,
        {108, 76},
        1.1,
    };
}

} // namespace

const std::unordered_map<BotKind, BotBlueprint>& BotBlueprint::catalog()
{
    // Built on the first call and constant from then on, so the pointers that BotKind::blueprint()
    // gives out stay valid. The language makes concurrent first calls wait for the one that
    // builds.
    static const std::unordered_map<BotKind, BotBlueprint> table = [] {
        std::unordered_map<BotKind, BotBlueprint> built;
        // A new blueprint machine needs its line here, or blueprint() finds no entry for it.
        // emplace keeps the first value for a key, so a kind entered twice would silently ignore
        // the second builder.
        built.emplace(BotKind::brasscap, brasscap());
        built.emplace(BotKind::triarch, triarch());
        built.emplace(BotKind::redshift, redshift());
        built.emplace(BotKind::splitjaw, splitjaw());
        built.emplace(BotKind::rivet, rivet());
        built.emplace(BotKind::jackknife, jackknife());
        built.emplace(BotKind::mandible, mandible());
        built.emplace(BotKind::sawbridge, sawbridge());
        built.emplace(BotKind::compass, compass());
        built.emplace(BotKind::razorwake, razorwake());
        return built;
    }();
    return table;
}

} // namespace clanktide
