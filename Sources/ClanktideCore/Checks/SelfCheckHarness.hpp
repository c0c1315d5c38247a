#pragma once

#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Shell/InputEvent.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The procedures every self-check scenario runs on: scenes that are never shown, the guarded frame
// step, synthetic keys and the specials-only clock.
namespace clanktide::SelfCheckHarness {

// Every scene of the self-check takes this match seed, so a failure replays exactly.
inline constexpr std::uint64_t matchSeed = 0x5e1f'c4ec;
// The specials-only clock's step.
inline constexpr double specialStep = 1.0 / 120;

// A scene of the size, its world built without a view: kilnjaw against slagbar, started, fight
// phase, machines without rigs when rigs are off.
std::unique_ptr<HeadlessMatch> scene(platform::geometry::Size size,
                                     std::optional<std::uint64_t> floorSawSeed = std::nullopt);

// One rendered frame without a view: `step(dt)` then a contact resolve, only when the scene is
// started and paused neither by the platform nor by the match.
void frameStep(Match& m, double dt);

// A key event as the shell delivers it: the characters with and without modifiers alike, time 0,
// window 0, not a repeat.
platform::shell::KeyEvent key(std::uint16_t code, std::string characters,
                              platform::shell::ModifierFlags modifiers = 0);
void press(Match& m, std::uint16_t code, std::string characters,
           platform::shell::ModifierFlags modifiers = 0);
void release(Match& m, std::uint16_t code, std::string characters,
             platform::shell::ModifierFlags modifiers = 0);
// Down then up.
void tap(Match& m, std::uint16_t code, std::string characters, platform::shell::ModifierFlags modifiers = 0);

// How many specials steps `seconds` is: rounded, halves away from zero.
long advanceSteps(double seconds);
// That many steps of the specials alone, each adding a step to the match clock; steps are skipped
// while the match is paused or over.
void advance(Match& m, double seconds);
void advanceSteps(Match& m, long steps);

} // namespace clanktide::SelfCheckHarness
