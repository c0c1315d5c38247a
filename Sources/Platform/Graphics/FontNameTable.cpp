/*
 * Finds one string in a font's naming table and returns it as UTF-8. fontNameRecord walks the
 * records behind the table's header, checks each read against the table's size and hands Windows
 * and Unicode strings to decodeUtf16, which builds its result through appendUtf8. The first of
 * those that decodes to something ends the search, while a Mac string is only held back as the
 * answer for when the loop runs out.
 */
#include "Platform/Graphics/FontNameTable.hpp"

namespace platform::graphics {

namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Big-endian UTF-16 with its odd last byte ignored; a lone surrogate becomes U+FFFD.
std::string decodeUtf16(std::span<const std::uint8_t> bytes)
{
    constexpr char32_t replacement = 0xFFFD;
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t { return char32_t(bytes[2 * i]) << 8 | bytes[2 * i + 1]; };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The second unit is then skipped.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, u >= 0xD800 && u < 0xE000 ? replacement : u);
        }
    }
    return out;
}

} // namespace

std::optional<std::string> fontNameRecord(std::span<const std::uint8_t> table, int nameID)
{
    // Returns -1 past the table's end, which no 16-bit value can equal, so a sign test detects it.
    auto u16 = [&](std::size_t at) -> int {
        if (at + 2 > table.size()) return -1;
        return table[at] << 8 | table[at + 1];
    };
    const int count = u16(2), storage = u16(4);
    if (count < 0 || storage < 0) return std::nullopt;
    std::optional<std::string> mac;
    for (int i = 0; i < count; ++i) {
        const std::size_t record = 6 + std::size_t(i) * 12;
        const int platform = u16(record), id = u16(record + 6), length = u16(record + 8),
                  offset = u16(record + 10);
        // The offset is the record's last field, so a record cut off by the table's end always
        // fails here.
        if (platform < 0 || id != nameID || length <= 0 || offset < 0) continue;
        // Both parts are at most 65535, so the sum cannot wrap before the bounds test.
        const std::size_t start = std::size_t(storage) + std::size_t(offset);
        if (start + std::size_t(length) > table.size()) continue;
        const auto text = table.subspan(start, std::size_t(length));
        if (platform == 3 || platform == 0) {
            // A record that decodes to nothing names nothing; a later one may.
            if (std::string name = decodeUtf16(text); !name.empty()) return name;
        } else if (platform == 1 && !mac) {
            mac = std::string(text.begin(), text.end());
        }
    }
    return mac;
}

} // namespace platform::graphics
