#pragma once

#include "Clanktide/Coach/CoachError.hpp"
#include "Platform/Net/ServiceAddress.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace clanktide {

// Where the coach link reaches the desktop: the opener, the clipboard and alerts. The game gives
// the shell's; tests record the calls.
struct CoachOutlets {
    std::function<bool(const std::string& url)> openUrl;
    std::function<bool(const std::string& scheme)> hasHandler;
    std::function<void(const std::string& text)> copyText; // replaces what the clipboard held
    std::function<void(const std::string& message, const std::string& informative)> alert;
    // An alert is up: the link holds its replies and its loop until it closes.
    std::function<bool()> isModal;
    std::function<void(const std::string& line)> reportError;
};

namespace CoachHandOff {

inline constexpr std::size_t maxPromptScalars = 950;
inline constexpr const char* promptScheme = "vorkabot";

// The fixed request followed by the telemetry as sorted compact JSON (empty when it cannot be
// written), cut at 950 Unicode scalar values.
std::string coachPrompt(const nlohmann::json& telemetry);
std::string promptAddress(const std::string& prompt);

// To the coach app; without one, to the clipboard with the install alert.
void ask(const CoachOutlets& outlets, const nlohmann::json& telemetry);
// The control room in the browser. The address holds the link token, so it is never reported.
void openRoom(const CoachOutlets& outlets, const platform::net::ServiceAddress& address,
              const std::string& token);
void showError(const CoachOutlets& outlets, const CoachError& error);

} // namespace CoachHandOff

} // namespace clanktide
