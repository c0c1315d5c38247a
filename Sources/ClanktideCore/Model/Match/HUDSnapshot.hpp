/*
 * Gathers what a match shows into one value that owns its strings and event list, so it can be
 * kept after the match has moved on. The constructor fills all but three texts, which the builder
 * assigns afterwards, and replaces absent hit points, maxima and clock with full values. Readers
 * can compare two snapshots whole.
 */
#pragma once

#include "ClanktideCore/Model/Match/HUDCombatantSystems.hpp"
#include "ClanktideCore/Model/Match/HUDMatchPhase.hpp"
#include "ClanktideCore/Model/Match/HUDMatchResult.hpp"
#include "ClanktideCore/Model/Match/HUDMechanicsEvent.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace clanktide {

// Everything a running match tells the outside world to show, built fresh from the match each time.
struct HUDSnapshot {
    // Fills in for a missing current value and a missing maximum separately: absent hit points
    // beside a maximum of 150 read as 100 of 150.
    static constexpr double fullHP = 100;
    // In seconds. Only an absent clock becomes 120; a passed 0 stays 0.
    static constexpr double fullClock = 120;

    // The three texts are assigned after construction; missing hit points and clock take their
    // full values.
    HUDSnapshot(std::string playerName, std::string opponentName, std::optional<double> playerHP,
                std::optional<double> opponentHP, std::optional<double> secondsRemaining,
                double boostFraction, double shieldSecondsRemaining, std::string attackStatus, bool paused,
                bool matchOver, std::optional<double> playerMaxHP, std::optional<double> opponentMaxHP,
                std::uint64_t mechanicsRoundID, double matchSimulationTime, HUDMatchPhase matchPhase,
                double countdownSecondsRemaining, std::optional<HUDMatchResult> matchResult,
                std::optional<HUDMatchFinishReason> matchFinishReason, HUDCombatantSystems playerSystems,
                HUDCombatantSystems opponentSystems, std::vector<HUDMechanicsEvent> mechanicsEvents)
        : playerName(std::move(playerName)), opponentName(std::move(opponentName)),
          playerHP(playerHP.value_or(fullHP)), opponentHP(opponentHP.value_or(fullHP)),
          secondsRemaining(secondsRemaining.value_or(fullClock)), boostFraction(boostFraction),
          shieldSecondsRemaining(shieldSecondsRemaining), attackStatus(std::move(attackStatus)),
          paused(paused), matchOver(matchOver), playerMaxHP(playerMaxHP.value_or(fullHP)),
          opponentMaxHP(opponentMaxHP.value_or(fullHP)), mechanicsRoundID(mechanicsRoundID),
          matchSimulationTime(matchSimulationTime), matchPhase(matchPhase),
          countdownSecondsRemaining(countdownSecondsRemaining), matchResult(matchResult),
          matchFinishReason(matchFinishReason), playerSystems(std::move(playerSystems)),
          opponentSystems(std::move(opponentSystems)), mechanicsEvents(std::move(mechanicsEvents))
    {
    }

    std::string playerName;   // the player's machine id in capitals
    std::string opponentName; // the rival's machine id in capitals
    // Stored as passed, with no clamp to `playerMaxHP`, so their ratio is only as bounded as the
    // two inputs.
    double playerHP;
    double opponentHP;
    double secondsRemaining;
    double boostFraction; // 0 … 1
    double shieldSecondsRemaining;
    // Empty until assigned after construction.
    std::string specialStatus;
    // None until assigned, as is the opponent's; the constructor takes no argument for either.
    std::optional<std::string> playerCondition;
    std::optional<std::string> opponentCondition;
    std::string attackStatus;
    bool paused;
    bool matchOver;
    double playerMaxHP;
    double opponentMaxHP;
    std::uint64_t mechanicsRoundID;
    double matchSimulationTime;
    HUDMatchPhase matchPhase;
    double countdownSecondsRemaining;
    // None is not a draw: a draw is a present result of kind `draw`. The constructor does not
    // check this against `matchOver` or `matchPhase`.
    std::optional<HUDMatchResult> matchResult;
    std::optional<HUDMatchFinishReason> matchFinishReason;
    HUDCombatantSystems playerSystems;
    HUDCombatantSystems opponentSystems;
    // Oldest first, at most 64.
    std::vector<HUDMechanicsEvent> mechanicsEvents;

    // Compares every member, the clocks included, so snapshots taken at different simulation times
    // differ even when their texts agree.
    friend bool operator==(const HUDSnapshot&, const HUDSnapshot&) = default;
};

} // namespace clanktide
