#pragma once

#include "Platform/Shell/Button.hpp"

#include <string>

namespace clanktide {

// The garage's check box in the broadcast look: a small steel plate with a thin outline, orange
// with a dark tick when on, and its title beside it. A click toggles it before the action.
class GarageCheckBox : public platform::shell::Button {
public:
    static constexpr double boxSize = 16;

    explicit GarageCheckBox(const std::string& title);

    bool isFlipped() const override { return true; }
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    platform::geometry::Path focusRingMask() const override;

private:
    platform::geometry::Rect box() const;
};

} // namespace clanktide
