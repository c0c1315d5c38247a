/*
 * Compares the wheel layout held for each machine with a table of literal numbers, then checks the
 * derivation rules on a hand-built drive. The wheels are the input. The centroid is their mean
 * position, the wheelbase is the spread between the lowest and highest axle, and an axle's track
 * is the sideways spread of the wheels that share its y. A single-axle machine therefore has a
 * wheelbase of 0. The last tests cover the text forms of the enums and the refusal to build a
 * drive without wheels.
 */
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;

namespace {

// One expected layout. The letters in sides run parallel to centers, one per wheel, so both must
// have the same length and the order the catalog uses. The axles are pairs of y and track in
// ascending y, whatever order the wheels come in.
struct Row {
    BotKind kind;
    std::vector<Point> centers;
    double radius;
    std::string sides;
    Point centroid;
    double wheelbase;
    std::vector<BotDriveAxle> axles;
    double forwardSign;
};

// Written out in full because the centers and tracks are compared with exact equality; a rounded
// literal would fail.
constexpr double slagX = 31.800452826964587;
constexpr double slagTrack = 63.600905653929175;

const std::vector<Row> rows{
    {BotKind::kilnjaw,
     {{-26, -24}, {26, -24}, {-26, -4}, {26, -4}, {-26, 16}, {26, 16}},
     6.5,
     "LRLRLR",
     {0, -4},
     40,
     {{-24, 52}, {-4, 52}, {16, 52}},
     1},
    {BotKind::slagbar,
     {{slagX, 18.36}, {slagX, -18.36}, {-slagX, -18.36}, {-slagX, 18.36}},
     9,
     "RRLL",
     {0, 0},
     36.72,
     {{-18.36, slagTrack}, {18.36, slagTrack}},
     1},
    {BotKind::keel,
     {{-14, 6}, {14, 6}, {-12, -16}, {12, -16}},
     5.5,
     "LRLR",
     {0, -5},
     22,
     {{-16, 24}, {6, 28}},
     -1},
    {BotKind::dropforge,
     {{-22, -18}, {22, -18}, {-22, 10}, {22, 10}},
     6,
     "LRLR",
     {0, -4},
     28,
     {{-18, 44}, {10, 44}},
     1},
    {BotKind::wedge,
     {{-16, -16}, {16, -16}, {-20, 4}, {20, 4}},
     6,
     "LRLR",
     {0, -6},
     20,
     {{-16, 32}, {4, 40}},
     1},
    {BotKind::brasscap, {{-15, -5}, {15, -5}}, 8, "LR", {0, -5}, 0, {{-5, 30}}, 1},
    {BotKind::triarch, {{-24, -12}, {24, -12}}, 9, "LR", {0, -12}, 0, {{-12, 48}}, 1},
    {BotKind::redshift, {{-28, -12}, {28, -12}}, 11.5, "LR", {0, -12}, 0, {{-12, 56}}, 1},
    {BotKind::splitjaw, {{-28, -12}, {28, -12}}, 12.5, "LR", {0, -12}, 0, {{-12, 56}}, 1},
    {BotKind::rivet,
     {{-29, -17}, {29, -17}, {-29, 8}, {29, 8}},
     7,
     "LRLR",
     {0, -4.5},
     25,
     {{-17, 58}, {8, 58}},
     1},
    {BotKind::jackknife,
     {{-21, -23}, {21, -23}, {-22, 8}, {22, 8}},
     9,
     "LRLR",
     {0, -7.5},
     31,
     {{-23, 42}, {8, 44}},
     1},
    {BotKind::mandible,
     {{-31, -17}, {31, -17}, {-31, 12}, {31, 12}},
     10.5,
     "LRLR",
     {0, -2.5},
     29,
     {{-17, 62}, {12, 62}},
     1},
    {BotKind::sawbridge, {{-27, -17}, {27, -17}}, 8.5, "LR", {0, -17}, 0, {{-17, 54}}, 1},
    {BotKind::compass,
     {{-28, -13}, {28, -13}, {-26, 14}, {26, 14}},
     6.5,
     "LRLR",
     {0, 0.5},
     27,
     {{-13, 56}, {14, 52}},
     1},
    {BotKind::razorwake, {{-29, -13}, {29, -13}}, 11, "LR", {0, -13}, 0, {{-13, 58}}, 1},
};

} // namespace

TEST(BotDriveGeometry, EveryMachineMatchesItsLayout)
{
    // The loop below visits only the table's rows, so this count is what fails when a machine
    // joins the catalog without a row here.
    ASSERT_EQ(BotDriveGeometry::catalog().size(), 15u);
    for (const Row& row : rows) {
        const std::string id{row.kind.rawValue()};
        SCOPED_TRACE(id);
        const BotDriveGeometry& drive = BotDriveGeometry::of(row.kind);
        // Must stop the test on a mismatch, since the loop indexes the drive's wheels by the row's
        // length.
        ASSERT_EQ(drive.wheels().size(), row.centers.size());
        for (std::size_t i = 0; i < row.centers.size(); ++i) {
            const BotDriveWheel& wheel = drive.wheels()[i];
            EXPECT_EQ(wheel.id, id + ".wheel." + std::to_string(i));
            EXPECT_EQ(wheel.center, row.centers[i]);
            EXPECT_EQ(wheel.rollingRadius, row.radius);
            EXPECT_EQ(wheel.rollingAxis, (platform::geometry::Vector{0, 1}));
            EXPECT_EQ(wheel.drivenSide, row.sides[i] == 'L' ? BotDrivenSide::left : BotDrivenSide::right);
        }
        EXPECT_EQ(drive.wheelCentroid(), row.centroid);
        EXPECT_EQ(drive.wheelbase(), row.wheelbase);
        EXPECT_EQ(drive.axleTracks(), row.axles);
        EXPECT_EQ(drive.preferredForwardSign(), row.forwardSign);
        EXPECT_EQ(drive.mode(), BotDriveMode::longitudinalSkid);
    }
}

TEST(BotDriveGeometry, AxlesGroupWheelsOnExactlyEqualY)
{
    // Wheels a and c share y = 5 but are not neighbours in the list, so grouping cannot depend on
    // list order. Their track is 6 - 0 = 6 although both are on the right side, and b, alone on
    // its axle, gets a track of 0.
    const BotDriveGeometry drive{{{"a", {0, 5}, {0, 1}, 3, BotDrivenSide::right},
                                  {"b", {-4, 5.000001}, {0, 1}, 3, BotDrivenSide::left},
                                  {"c", {6, 5}, {0, 1}, 3, BotDrivenSide::right}},
                                 1};
    EXPECT_EQ(drive.axleTracks(), (std::vector<BotDriveAxle>{{5, 6}, {5.000001, 0}}));
    // Subtracting 5 from 5.000001 leaves a rounding error, hence the tolerance.
    EXPECT_NEAR(drive.wheelbase(), 0.000001, 1e-12);
}

TEST(BotDriveGeometry, RawValues)
{
    EXPECT_EQ(rawValue(BotDrivenSide::left), "left");
    EXPECT_EQ(rawValue(BotDrivenSide::right), "right");
    EXPECT_EQ(botDrivenSide("right"), BotDrivenSide::right);
    // Parsing is case-sensitive, and an unknown name gives no value instead of a default side.
    EXPECT_EQ(botDrivenSide("Left"), std::nullopt);
    EXPECT_EQ(rawValue(BotDriveMode::longitudinalSkid), "longitudinalSkid");
    EXPECT_EQ(botDriveMode("longitudinalskid"), std::nullopt);
}

TEST(BotDriveGeometryDeathTest, NoWheelsIsAProgrammingError)
{
    EXPECT_DEATH(BotDriveGeometry({}, 1), "at least one wheel");
}
