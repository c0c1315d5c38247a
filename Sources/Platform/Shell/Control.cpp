/*
 * Updates a control's enabled state and runs its action callback.
 */
#include "Platform/Shell/Control.hpp"

namespace platform::shell {

void Control::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    setNeedsDisplay();
    accessibilityChanged();
}

void Control::sendAction()
{
    if (!onAction) return;
    // Throws std::bad_weak_ptr unless a shared_ptr owns the control.
    auto keep = shared_from_this();
    auto action = onAction; // the action may replace itself
    action(*this);
}

} // namespace platform::shell
