#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace clanktide {

// The side whose drive turns a wheel.
enum class BotDrivenSide { left, right };

std::string_view rawValue(BotDrivenSide side);
std::optional<BotDrivenSide> botDrivenSide(std::string_view rawValue);

// Every wheel rolls along the machine; turning comes from driving the sides apart.
enum class BotDriveMode { longitudinalSkid };

std::string_view rawValue(BotDriveMode mode);
std::optional<BotDriveMode> botDriveMode(std::string_view rawValue);

struct BotDriveWheel {
    // Machine id, ".wheel.", index; damage components and events reuse it.
    std::string id;
    platform::geometry::Point center;
    platform::geometry::Vector rollingAxis{0, 1};
    double rollingRadius = 0;
    BotDrivenSide drivenSide = BotDrivenSide::right;
};

// The wheels sharing one centre y.
struct BotDriveAxle {
    double centerY = 0;
    // From the outermost wheel on one side to the outermost on the other; 0 for a lone wheel.
    double trackWidth = 0;

    friend bool operator==(BotDriveAxle, BotDriveAxle) = default;
};

// Where a machine's drive wheels sit, and the layout the wheel drive works from.
class BotDriveGeometry {
public:
    // Stops the program without wheels: every machine has some.
    BotDriveGeometry(std::vector<BotDriveWheel> wheels, double preferredForwardSign);

    // All fifteen machines, built once.
    static const std::unordered_map<BotKind, BotDriveGeometry>& catalog();
    static const BotDriveGeometry& of(BotKind kind);

    const std::vector<BotDriveWheel>& wheels() const { return wheels_; }
    BotDriveMode mode() const { return BotDriveMode::longitudinalSkid; }
    // -1 for a machine driven tail first.
    double preferredForwardSign() const { return preferredForwardSign_; }
    platform::geometry::Point wheelCentroid() const { return wheelCentroid_; }
    // Front axle y minus rear axle y; 0 with a single axle.
    double wheelbase() const { return wheelbase_; }
    // One per distinct centre y, rear to front.
    const std::vector<BotDriveAxle>& axleTracks() const { return axleTracks_; }

private:
    std::vector<BotDriveWheel> wheels_;
    double preferredForwardSign_;
    platform::geometry::Point wheelCentroid_;
    double wheelbase_ = 0;
    std::vector<BotDriveAxle> axleTracks_;
};

} // namespace clanktide
