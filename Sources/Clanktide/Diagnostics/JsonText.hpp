#pragma once

#include <string>
#include <string_view>

namespace clanktide {

// JSON text with every "/" written "\/". A "/" can only stand inside a string, so the text keeps
// its meaning exactly.
inline std::string withEscapedSlashes(std::string_view json)
{
    std::string out;
    out.reserve(json.size() + 16);
    for (char c : json) {
        if (c == '/') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

} // namespace clanktide
