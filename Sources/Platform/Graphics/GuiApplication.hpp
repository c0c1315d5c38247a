#pragma once

namespace platform::graphics {

// Qt's font engine needs a GUI application object. Tools and tests run without one, so the first
// text operation makes an offscreen one; an application that made its own real one first keeps it.
void ensureGuiApplication();

} // namespace platform::graphics
