#pragma once

#include "Clanktide/Diagnostics/CheckpointFacts.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace clanktide {

// The checkpoint status file: one JSON object that tells an outside harness where the arena is on
// screen, whether the state is ready and how the game performs.
namespace CheckpointStatus {

inline constexpr const char* writeFailedLine = "CLANKTIDE_CHECKPOINT_STATUS_WRITE_FAILED";
inline constexpr const char* coordinates =
    "View and scene points, origin bottom-left; captured PNG origin top-left";

// The record's keys in their fixed order, each with its fallback when what it describes is missing;
// the uptime, the performance numbers, the display ID and the error only when they have a value.
nlohmann::ordered_json build(const CheckpointFacts& facts, const std::string& state, bool ready,
                             const std::optional<std::string>& error);

// Compact text with every "/" written "\/"; invalid UTF-8 becomes U+FFFD. Throws
// std::domain_error for a number that is not finite, before anything is written.
std::string encode(const nlohmann::ordered_json& status);

// Encodes and replaces the file atomically; false (the old file untouched) when either fails.
bool write(const std::string& path, const nlohmann::ordered_json& status);

} // namespace CheckpointStatus

} // namespace clanktide
