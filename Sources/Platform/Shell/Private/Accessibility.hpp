#pragma once

namespace platform::shell {

class View;
class Window;

// The shell's views exposed to Qt's accessibility (AT-SPI on Linux): each window answers with an
// interface whose children are its views in accessibility order. Views with no role and no label
// are left out and their children stand in their place. Identifiers stay in-process (Qt 6.4 has
// no slot for them).
namespace accessibility {

void windowCreated(Window& window);
void windowDestroyed(Window& window);
void windowShown(Window& window);
void focusChanged(Window& window, View& view);
void viewChanged(Window& window, View& view);

} // namespace accessibility

} // namespace platform::shell
