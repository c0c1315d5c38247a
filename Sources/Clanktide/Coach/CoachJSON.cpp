#include "Clanktide/Coach/CoachJSON.hpp"

#include <cmath>

namespace clanktide::coach_json {

using nlohmann::json;

namespace {

constexpr double wholeLimit = 9007199254740992.0; // 2^53: every whole double below it is exact

// Whole floats become integers; false for a non-finite number anywhere.
bool normalise(json& value)
{
    switch (value.type()) {
    case json::value_t::number_float: {
        const double v = value.get<double>();
        if (!std::isfinite(v)) return false;
        if (v == std::trunc(v) && std::fabs(v) <= wholeLimit) value = std::int64_t(v);
        return true;
    }
    case json::value_t::object:
    case json::value_t::array:
        for (auto& item : value)
            if (!normalise(item)) return false;
        return true;
    default:
        return true;
    }
}

struct TooDeep {};

} // namespace

std::optional<std::string> compact(const json& value)
{
    json copy = value;
    if (!normalise(copy)) return std::nullopt;
    try {
        return copy.dump();
    } catch (const json::exception&) {
        return std::nullopt; // text that is not UTF-8
    }
}

std::optional<json> parseObject(std::string_view text, int maxDepth)
{
    try {
        json parsed = json::parse(text, [maxDepth](int depth, json::parse_event_t event, json&) {
            if (depth >= maxDepth &&
                (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
                throw TooDeep{};
            return true;
        });
        if (!parsed.is_object()) return std::nullopt;
        return parsed;
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const TooDeep&) {
        return std::nullopt;
    }
}

std::string_view prefixOfScalars(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return text.substr(0, std::min(at, text.size()));
}

} // namespace clanktide::coach_json
