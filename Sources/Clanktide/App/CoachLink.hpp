#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include <functional>
#include <optional>
#include <string>

namespace clanktide {

// The link to the remote coach: the controller connects, asks and disconnects; the link calls
// back for the match telemetry, a remote start, a tactic and the rival's driver label.
class CoachLink {
public:
    virtual ~CoachLink() = default;
    virtual void connect() = 0;
    virtual void ask() = 0;
    virtual void disconnect() = 0;

    std::function<std::string()> snapshot;
    std::function<void(std::optional<BotSelection>)> start;
    std::function<void(const std::string& tactic, double duration)> tactic;
    std::function<void(const std::string& label)> driver;
};

} // namespace clanktide
