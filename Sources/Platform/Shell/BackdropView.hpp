#pragma once

#include "Platform/Shell/Appearance.hpp"
#include "Platform/Shell/View.hpp"

namespace platform::shell {

// Stands in for a blur of what lies behind the window: X11 has no general blur behind a window,
// so it shows a translucent dark tint.
class BackdropView : public View {
public:
    explicit BackdropView(geometry::Rect frame = {}) : View(frame)
    {
        setBackgroundColor(Appearance::backdropTint());
        setAccessibilityHidden(true);
    }
};

} // namespace platform::shell
