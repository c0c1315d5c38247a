#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::shell {

enum class AlertStyle { informational, warning, critical };

// A modal message with buttons. `runModal` runs a nested loop over the key window until a
// button is pressed; frame loops and timers go on meanwhile (`Application::modalDepth()` lets
// callers hold theirs).
class Alert {
public:
    Alert();
    ~Alert();

    std::string messageText;
    std::string informativeText;
    AlertStyle style = AlertStyle::warning;

    // Buttons left to right in the order added; the first is the default. "OK" when none.
    void addButton(const std::string& title);
    const std::vector<std::string>& buttons() const { return buttons_; }

    // The index of the pressed button (0 the first); -1 when the alert was dismissed otherwise.
    int runModal();
    // Presses a button of the alert that is running (for timers and tools).
    void pressButton(int index);
    bool isRunning() const;

    // The standard presentation of an error: its description as the message, one "OK" button.
    static void presentError(const std::string& description);

    struct Impl;

private:
    std::vector<std::string> buttons_;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::shell
