#pragma once

#include <stdexcept>
#include <string>

namespace platform::shell {

enum class ShellErrorCode {
    noDisplay,         // no display server to connect to, or it has no screen
    applicationExists, // a GUI application of another kind was made first
    launchFailed,      // an application could not be started
};

// A failure at the shell's edge; what() is a sentence fit for a log line.
class ShellError : public std::runtime_error {
public:
    ShellError(ShellErrorCode code, const std::string& description)
        : std::runtime_error(description), code_(code)
    {
    }

    static constexpr const char* domain = "platform.shell";
    ShellErrorCode code() const { return code_; }

private:
    ShellErrorCode code_;
};

} // namespace platform::shell
