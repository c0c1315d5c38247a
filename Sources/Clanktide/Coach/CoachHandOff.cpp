/*
 * Turns match telemetry into a coaching prompt and passes it to the desktop through optional
 * outlets. Each outlet is tested before use, so a missing one skips its step instead of throwing.
 */
#include "Clanktide/Coach/CoachHandOff.hpp"

#include "Clanktide/Coach/CoachJSON.hpp"
#include "Platform/Shell/Workspace.hpp"

namespace clanktide::CoachHandOff {

std::string coachPrompt(const nlohmann::json& telemetry)
{
    std::string prompt =
        "Coach me in Clanktide. Explain my weapon, special and useful tactics. Match telemetry: ";
    prompt += coach_json::compact(telemetry).value_or("");
    // The limit covers the fixed request and the telemetry together, so long telemetry can end in
    // the middle of its JSON.
    return std::string(coach_json::prefixOfScalars(prompt, maxPromptScalars));
}

std::string promptAddress(const std::string& prompt)
{
    // Encoding comes after the cut, so the address can be much longer than the prompt's limit.
    return std::string(promptScheme) +
           "://app/v1/prompt?text=" + platform::shell::Workspace::encodeQueryValue(prompt);
}

void ask(const CoachOutlets& outlets, const nlohmann::json& telemetry)
{
    const std::string prompt = coachPrompt(telemetry);
    // Every condition must hold in turn; a handler that exists but fails to open still leads to
    // the clipboard.
    const bool handled = outlets.hasHandler && outlets.hasHandler(promptScheme) && outlets.openUrl &&
                         outlets.openUrl(promptAddress(prompt));
    if (handled) return;
    if (outlets.copyText) outlets.copyText(prompt);
    if (outlets.alert)
        outlets.alert("Install Vorka Bot to open your coach",
                      "Your match summary has been copied so you can paste it into Vorka.");
}

void openRoom(const CoachOutlets& outlets, const platform::net::ServiceAddress& address,
              const std::string& token)
{
    // An unset opener and one that returns false are reported alike.
    if (outlets.openUrl && outlets.openUrl(address.room(token))) return;
    if (outlets.reportError) outlets.reportError("Clanktide coach: no browser opened the control room");
}

void showError(const CoachOutlets& outlets, const CoachError& error)
{
    if (outlets.alert) outlets.alert("Vorka connection unavailable", error.domain);
}

} // namespace clanktide::CoachHandOff
