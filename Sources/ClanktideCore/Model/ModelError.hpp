#pragma once

#include "ClanktideCore/Model/BotKind.hpp"

#include <string_view>

namespace clanktide {

// A broken invariant of the built-in machine data: nothing sensible can follow, so the program
// stops with a message naming what was missing.
[[noreturn]] void modelFailure(std::string_view message);

// A machine absent from a per-machine table.
[[noreturn]] void missingMachine(std::string_view table, BotKind kind);

} // namespace clanktide
