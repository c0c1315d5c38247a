#pragma once

#include <string>
#include <string_view>

namespace platform::shell {

// Opening URLs and applications on the desktop.
namespace Workspace {

// Hands the URL to the desktop's opener (xdg-open, the URL one argument, never through a shell).
// False for text that is no absolute URL with a valid scheme, for a scheme other than http(s)
// that no application takes, or when nothing could be started.
bool open(const std::string& url);

// Whether an installed application takes URLs of the scheme, by the freedesktop MIME
// applications rules for "x-scheme-handler/<scheme>": mimeapps.list files of the config and data
// folders (default, added and removed associations), then desktop files listing the type (hidden
// ones skipped). A scheme outside RFC 3986's scheme characters is refused before any lookup;
// malformed files are skipped. Schemes compare without case.
bool hasHandler(const std::string& scheme);

// Starts an executable detached. Throws ShellError(launchFailed) when it cannot be started.
void openApplication(const std::string& path);

// Percent-encodes every byte but RFC 3986's unreserved characters (letters, digits, "-._~").
std::string encodeQueryValue(std::string_view text);

// Whether `scheme` is an RFC 3986 scheme: a letter, then letters, digits, "+", "-" or ".".
bool isValidScheme(std::string_view scheme);

} // namespace Workspace

} // namespace platform::shell
