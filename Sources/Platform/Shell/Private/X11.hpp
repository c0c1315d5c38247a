#pragma once

class QWindow;

namespace platform::shell::x11 {

// Window-manager hints Qt has no call for. Each does nothing off X11.
void setSkipTaskbar(QWindow& window, bool skip);

} // namespace platform::shell::x11
