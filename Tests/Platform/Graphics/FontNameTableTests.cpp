/*
 * Builds font naming tables in memory and checks what fontNameRecord returns for name ID 6, the
 * PostScript name. A case lists records, nameTable lays them out as bytes, and the answer is
 * either a UTF-8 string or nothing. Damaged tables must give nothing, and a record that cannot be
 * decoded must not hide a good one after it.
 */
#include "Platform/Graphics/FontNameTable.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using platform::graphics::fontNameRecord;

namespace {

struct Record {
    int platform;
    int nameID;
    std::vector<std::uint8_t> text;
};

// Writes the high byte first, as the font format requires: A becomes 00 41. Surrogates pass
// through unchecked, so a case can hold a broken pair.
std::vector<std::uint8_t> utf16(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(std::uint8_t(c >> 8));
        bytes.push_back(std::uint8_t(c & 0xFF));
    }
    return bytes;
}

std::vector<std::uint8_t> roman(const std::string& text) { return {text.begin(), text.end()}; }

// A naming table of the records in order, their strings stored one after another.
std::vector<std::uint8_t> nameTable(const std::vector<Record>& records)
{
    std::vector<std::uint8_t> table;
    auto u16 = [&](int v) {
        table.push_back(std::uint8_t(v >> 8));
        table.push_back(std::uint8_t(v & 0xFF));
    };
    u16(0);
    u16(int(records.size()));
    // The strings begin after a 6-byte header and 12 bytes for each record, at byte 30 for two
    // records. The offsets written below count from there.
    u16(6 + 12 * int(records.size()));
    int offset = 0;
    for (const Record& r : records) {
        u16(r.platform);
        // Platform 1 gets encoding 0 and language 0; the others, platform 0 included, get encoding
        // 1 and language 0x409, US English.
        u16(r.platform == 1 ? 0 : 1);     // encoding
        u16(r.platform == 1 ? 0 : 0x409); // language
        u16(r.nameID);
        u16(int(r.text.size()));
        u16(offset);
        offset += int(r.text.size());
    }
    for (const Record& r : records)
        table.insert(table.end(), r.text.begin(), r.text.end());
    return table;
}

} // namespace

TEST(FontNameTable, ARecordThatDecodesToNothingNamesNothing)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> table;
        std::optional<std::string> expected;
    };
    // One byte cannot hold a UTF-16 unit, so that record decodes to nothing and the search goes
    // on. A lone surrogate becomes U+FFFD, the bytes EF BF BD. The literals are split before B
    // because it would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a Windows name", nameTable({{3, 6, utf16(u"Geist-Regular")}}), "Geist-Regular"},
        {"a one-byte Unicode record", nameTable({{3, 6, {0x41}}}), std::nullopt},
        {"a one-byte record, then a good one", nameTable({{3, 6, {0x41}}, {0, 6, utf16(u"Face-Bold")}}),
         "Face-Bold"},
        {"a one-byte record, then a Mac one", nameTable({{3, 6, {0x41}}, {1, 6, roman("Face-Mac")}}),
         "Face-Mac"},
        {"Unicode before Mac", nameTable({{1, 6, roman("Face-Mac")}, {3, 6, utf16(u"Face-Win")}}),
         "Face-Win"},
        {"another name ID only", nameTable({{3, 1, utf16(u"Family")}}), std::nullopt},
        {"a pair of surrogates and a lone one",
         nameTable({{3, 6,
                     utf16(u"A\xD83D\xDE00"
                           u"B\xD800")}}),
         "A\xF0\x9F\x98\x80"
         "B\xEF\xBF\xBD"},
        {"a string past the table's end",
         [] {
             // The record still claims 14 bytes for the seven letters but only 13 are left, so it
             // must be refused, not shortened.
             auto table = nameTable({{3, 6, utf16(u"Cut-Off")}});
             table.resize(table.size() - 1);
             return table;
         }(),
         std::nullopt},
        {"a header cut short", {0, 0, 0}, std::nullopt},
        {"no table", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fontNameRecord(c.table, 6), c.expected) << c.name;
}
