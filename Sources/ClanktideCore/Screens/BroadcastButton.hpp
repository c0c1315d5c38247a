#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Shell/Button.hpp"

#include <optional>
#include <string>

namespace clanktide {

// Everything a broadcast button's drawing decides, in its own flipped bounds, without pixels.
struct BroadcastButtonLook {
    platform::graphics::Color plate;
    platform::geometry::Rect plateRect; // also the outline's and the focus ring's shape, radius 4
    platform::graphics::Color outline;
    std::optional<platform::geometry::Rect> marker; // the orange stripe of a button that is on
    platform::geometry::Rect highlight;
    platform::graphics::Color highlightColor;
    platform::graphics::Color title;
    double sideInset = 0;
    std::optional<platform::geometry::Rect> imageRect;
    platform::geometry::Rect titleRect;

    static constexpr double cornerRadius = 4;
    static constexpr double pressedDarkening = 0.18;
    static constexpr double disabledAlpha = 0.35;

    // `lineHeight` is the title face's ascender − descender + leading.
    static BroadcastButtonLook make(bool prominent, bool on, bool highlighted, bool enabled,
                                    platform::geometry::Size size,
                                    std::optional<platform::geometry::Size> imageSize, double lineHeight);
};

// The flat push button of the broadcast screens: a dark plate with a thin outline and a top
// highlight, orange when prominent, an orange marker when on, darker while pressed. Its
// accessibility label follows its title. Flipped.
class BroadcastButton : public platform::shell::Button {
public:
    explicit BroadcastButton(platform::geometry::Rect frame = {});

    bool prominent() const { return prominent_; }
    void setProminent(bool prominent);
    // Also makes the title the accessibility label.
    void setTitle(const std::string& title);

    BroadcastButtonLook look() const;

    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    platform::geometry::Path focusRingMask() const override;

private:
    bool prominent_ = false;
};

} // namespace clanktide
