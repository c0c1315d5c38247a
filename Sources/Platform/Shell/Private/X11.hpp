#pragma once

class QWindow;

namespace platform::shell::x11 {

// Window-manager hints Qt has no call for. Each does nothing off X11.
void setSkipTaskbar(QWindow& window, bool skip);
// Keeps the window above normal ones. Qt's stays-on-top flag would re-create a hidden window
// (and so change its id) when it next shows.
void setAbove(QWindow& window, bool above);

} // namespace platform::shell::x11
