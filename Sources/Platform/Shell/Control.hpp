#pragma once

#include "Platform/Shell/View.hpp"

#include <functional>

namespace platform::shell {

// A view the user acts on: enabled, a tag, and `onAction` sent on the user's action.
class Control : public View {
public:
    using View::View;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    bool isEnabledForInput() const override { return enabled_; }
    // Controls fill their own shape; clicks on them never move a window.
    bool mouseDownCanMoveWindow() const override { return false; }

    std::function<void(Control&)> onAction;

protected:
    // Calls `onAction`, keeping the control alive while it runs.
    void sendAction();

private:
    bool enabled_ = true;
    int tag_ = 0;
};

} // namespace platform::shell
