#include "Clanktide/Coach/CoachJSON.hpp"

#include <cmath>

namespace clanktide::coach_json {

using nlohmann::json;

namespace {

constexpr double wholeLimit = 9007199254740992.0; // 2^53: every whole double below it is exact

enum class Numbers { plain, whole, nonFinite };

// Whether a dump would need whole floats turned into integers, or cannot be written at all.
Numbers numbers(const json& value)
{
    switch (value.type()) {
    case json::value_t::number_float: {
        const double v = value.get<double>();
        if (!std::isfinite(v)) return Numbers::nonFinite;
        return v == std::trunc(v) && std::fabs(v) <= wholeLimit ? Numbers::whole : Numbers::plain;
    }
    case json::value_t::object:
    case json::value_t::array: {
        Numbers worst = Numbers::plain;
        for (const auto& item : value) {
            const Numbers n = numbers(item);
            if (n == Numbers::nonFinite) return n;
            if (n == Numbers::whole) worst = n;
        }
        return worst;
    }
    default:
        return Numbers::plain;
    }
}

void makeWholeIntegers(json& value)
{
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (v == std::trunc(v) && std::fabs(v) <= wholeLimit) value = std::int64_t(v);
    } else if (value.is_structured()) {
        for (auto& item : value)
            makeWholeIntegers(item);
    }
}

// Keeps what a reply can mean to the link: the top object's scalars and the scalar members of its
// objects. Nothing deeper is built, so a hostile body costs a parse and no more; deeper than
// `maxDepth` or not an object at the top aborts the parse.
class ReplyReader {
public:
    explicit ReplyReader(int maxDepth) : maxDepth_(maxDepth) {}
    json result = json::object();

    bool null() { return scalar(nullptr); }
    bool boolean(bool v) { return scalar(v); }
    bool number_integer(json::number_integer_t v) { return scalar(v); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return scalar(v); }
    bool string(json::string_t& v) { return scalar(std::move(v)); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& k)
    {
        if (depth_ == 1)
            outerKey_ = std::move(k);
        else if (depth_ == 2)
            innerKey_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    template <typename T> bool scalar(T&& v)
    {
        if (depth_ == 0) return false; // a bare scalar is no object
        if (depth_ == 1)
            result[outerKey_] = std::forward<T>(v);
        else if (depth_ == 2 && keeping_)
            result[outerKey_][innerKey_] = std::forward<T>(v);
        return true;
    }
    bool open(bool object)
    {
        if (depth_ == 0 && !object) return false;
        if (depth_ == 1 && object) {
            result[outerKey_] = json::object();
            keeping_ = true;
        } else if (depth_ == 1) {
            result.erase(outerKey_); // a later array replaces an earlier value, as a parse would
        }
        return ++depth_ <= maxDepth_;
    }
    bool close()
    {
        if (--depth_ == 1) keeping_ = false;
        return true;
    }

    int maxDepth_;
    int depth_ = 0;
    bool keeping_ = false;
    std::string outerKey_, innerKey_;
};

} // namespace

std::optional<std::string> compact(const json& value)
{
    const Numbers found = numbers(value);
    if (found == Numbers::nonFinite) return std::nullopt;
    try {
        if (found == Numbers::plain) return value.dump();
        json copy = value;
        makeWholeIntegers(copy);
        return copy.dump();
    } catch (const json::exception&) {
        return std::nullopt; // text that is not UTF-8
    }
}

std::optional<json> parseReply(std::string_view text, int maxDepth)
{
    ReplyReader reader(maxDepth);
    if (!json::sax_parse(text.begin(), text.end(), &reader)) return std::nullopt;
    return std::move(reader.result);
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
