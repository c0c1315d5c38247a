#pragma once

#include <string_view>

namespace clanktide {

// One line to the system log (ident "Clanktide") and to stderr; a missing log daemon is fine.
void writeSystemLog(std::string_view line);

} // namespace clanktide
