#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

#include <string_view>

namespace clanktide {

// A broken invariant of the built-in machine data: nothing sensible can follow, so the program
// stops with a message naming what was missing.
[[noreturn]] void modelFailure(std::string_view message);

// A machine absent from a per-machine table.
[[noreturn]] void missingMachine(std::string_view table, BotKind kind);

// The machine's entry in a table keyed by machine; its absence stops the program.
template <typename Table>
const typename Table::mapped_type& machineEntry(const Table& table, BotKind kind, std::string_view tableName)
{
    auto found = table.find(kind);
    if (found == table.end()) missingMachine(tableName, kind);
    return found->second;
}

} // namespace clanktide
