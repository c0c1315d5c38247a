/*
 * Reads and writes text on Qt's clipboard, looking it up anew in each call.
 */
#include "Platform/Shell/Pasteboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::shell {

Pasteboard& Pasteboard::general()
{
    static Pasteboard board;
    return board;
}

void Pasteboard::clearContents()
{
    // Qt's clipboard needs a running application object; without one there is nothing to clear.
    if (auto* clipboard = QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr)
        clipboard->clear(QClipboard::Clipboard);
}

bool Pasteboard::setString(const std::string& text)
{
    auto* clipboard = QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) return false;
    clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
    return true;
}

std::optional<std::string> Pasteboard::string() const
{
    auto* clipboard = QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) return std::nullopt;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    // Content without text, such as a plain image, gives no value rather than an empty string.
    if (!data || !data->hasText()) return std::nullopt;
    // The clipboard owns the mime data, so the text is copied out.
    return data->text().toStdString();
}

} // namespace platform::shell
