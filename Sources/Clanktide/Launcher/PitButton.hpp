#pragma once

#include "Clanktide/Launcher/PitButtonLook.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Image.hpp"

#include <memory>
#include <string>

namespace clanktide {

// The launcher's self-drawing button: roster tiles with a machine picture, choice chips, the
// orange action button and the dark header buttons. Flipped; hover shows only while its window
// is key, and a tile takes the keyboard only while it is the chosen one.
class PitButton : public platform::shell::Button {
public:
    using Style = PitButtonStyle;

    PitButton(const std::string& title, Style style);

    Style style() const { return style_; }
    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);
    const std::shared_ptr<const platform::shell::Image>& picture() const { return picture_; }
    void setPicture(std::shared_ptr<const platform::shell::Image> picture);
    bool hover() const { return hover_; }
    // Hover or pressed with the pointer inside.
    bool isHot() const { return hover_ || isHighlighted(); }
    PitButtonLook look() const;

    // Where a picture of `pictureSize` lands in a tile of `bounds`: fitted with its aspect and
    // centred in the picture area above the name strip.
    static platform::geometry::Rect pictureRect(platform::geometry::Rect bounds,
                                                platform::geometry::Size pictureSize);

    bool isFlipped() const override { return true; }
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool acceptsFirstResponder() const override;
    platform::geometry::Path focusRingMask() const override;
    void mouseEntered(const platform::shell::MouseEvent& event) override;
    void mouseExited(const platform::shell::MouseEvent& event) override;

private:
    // The picture scaled once to the pixels it covers: a tile redraws on every hover and
    // selection, and scaling the full portrait each time would be most of its cost.
    struct ScaledPicture {
        const platform::shell::Image* source = nullptr;
        int width = 0, height = 0;
        platform::graphics::Bitmap pixels;
    };
    const platform::graphics::Bitmap& scaledPicture(int width, int height);

    Style style_;
    bool chosen_ = false;
    std::shared_ptr<const platform::shell::Image> picture_;
    bool hover_ = false;
    ScaledPicture scaled_;
};

} // namespace clanktide
