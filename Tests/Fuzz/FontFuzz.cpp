#include "FuzzCheck.hpp"

#include "Platform/Graphics/FontNameTable.hpp"
#include "Platform/Graphics/GuiApplication.hpp"

#include <QByteArray>
#include <QRawFont>

// Any bytes as a font's naming table, and as a whole font file read by the font engine: a name found
// is never empty, whichever way the table was reached.

namespace fuzz {

using platform::graphics::fontNameRecord;

namespace {

void checkNames(std::span<const std::uint8_t> table)
{
    for (const int nameID : {1, 6, 16}) {
        const auto name = fontNameRecord(table, nameID);
        expect(!name || !name->empty(), "a name found is not empty");
    }
}

} // namespace

void checkFontFile(std::span<const std::uint8_t> bytes)
{
    checkNames(bytes);
    platform::graphics::ensureGuiApplication();
    const QRawFont raw(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), 12);
    if (!raw.isValid()) return;
    const QByteArray table = raw.fontTable("name");
    checkNames({reinterpret_cast<const std::uint8_t*>(table.constData()), std::size_t(table.size())});
}

} // namespace fuzz
