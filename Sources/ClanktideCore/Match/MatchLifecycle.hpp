#pragma once

#include "ClanktideCore/Model/Match/HUDMatchPhase.hpp"
#include "ClanktideCore/Model/Match/HUDMatchResult.hpp"

#include <optional>
#include <string>

namespace clanktide {

// A match's phase machine: countdown, fight, result, with the result hold that ends in the report
// to the host.
struct MatchLifecycle {
    static constexpr double countdownSeconds = 3;
    static constexpr double resultHoldSeconds = 0.75;

    HUDMatchPhase phase = HUDMatchPhase::fight;
    double countdownRemaining = 0;
    std::optional<HUDMatchResult> result;
    std::optional<HUDMatchFinishReason> finishReason;
    std::optional<std::string> resultTitle;
    // The hold still to run; none before the finish, after the hold and after a cancellation.
    std::optional<double> resultRemaining;
    // Seconds the countdown waited at zero for the render warm-up.
    double prewarmHoldSeconds = 0;
    double resultElapsed = 0;

    // What a reset starts from: the fight, or the 3 s countdown.
    static MatchLifecycle fresh(bool countdown);

    // Decides the match; only from the fight. Hit points below 0 count as 0, so the result agrees
    // with the title.
    void finish(double playerHP, double opponentHP, std::string title);
    // Runs the hold by `s`; true exactly once, in the slice in which it runs out.
    bool advanceResult(double s);

    bool resultPending() const { return resultRemaining.has_value(); }

    friend bool operator==(const MatchLifecycle&, const MatchLifecycle&) = default;
};

// Hit points as the outcome reads them: never below 0 (not-a-number counts as 0).
constexpr double decidingHP(double hp) { return hp > 0 ? hp : 0; }

} // namespace clanktide
