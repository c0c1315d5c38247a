#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace clanktide {

// The link to the remote coach: the controller connects, asks and disconnects; the link calls
// back for the match telemetry, a remote start, a tactic and who drives the rival. Each callback
// is set once by the controller and may be unset.
class CoachLink {
public:
    virtual ~CoachLink() = default;
    virtual void connect() = 0;
    virtual void ask() = 0;
    virtual void disconnect() = 0;

    std::function<nlohmann::json()> snapshot;
    // True when the match was started.
    std::function<bool(const std::string& player, const std::string& opponent)> start;
    std::function<void(const std::string& tactic, double seconds)> tactic;
    std::function<void(const std::string& driver)> driver;
};

} // namespace clanktide
