#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::graphics {

// One string of a font file's naming table ("name"), as UTF-8: the first Windows or Unicode record
// with this name ID that decodes to something, else the first Mac Roman one. Absent when the table
// has no such record or is cut short; never reads outside `table`.
std::optional<std::string> fontNameRecord(std::span<const std::uint8_t> table, int nameID);

} // namespace platform::graphics
