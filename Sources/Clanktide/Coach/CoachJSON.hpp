#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace clanktide::coach_json {

// Compact JSON with sorted keys; whole numbers within ±2^53 without ".0", others in shortest
// round-trip form. Nothing for a non-finite number or text that is not UTF-8.
std::optional<std::string> compact(const nlohmann::json& value);

// A reply body that is a JSON object nested at most `maxDepth` deep: its scalar members and the
// scalar members of its member objects, which is all a reply says to the link. Nothing for text
// that is not such an object.
std::optional<nlohmann::json> parseReply(std::string_view text, int maxDepth = 32);

// The first `count` Unicode scalar values of valid UTF-8 text.
std::string_view prefixOfScalars(std::string_view text, std::size_t count);

} // namespace clanktide::coach_json
