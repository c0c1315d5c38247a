#pragma once

#include <optional>
#include <string>

namespace platform::shell {

// The desktop clipboard (its clipboard selection), UTF-8 text. Failures are answers, never
// crashes: a pasteboard that cannot be reached reads as empty.
class Pasteboard {
public:
    static Pasteboard& general();

    void clearContents();
    // True when the clipboard took the text.
    bool setString(const std::string& text);
    // The text on the clipboard, if it holds text.
    std::optional<std::string> string() const;

private:
    Pasteboard() = default;
};

} // namespace platform::shell
