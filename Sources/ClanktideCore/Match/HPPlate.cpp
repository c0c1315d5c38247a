/*
 * Shows one name, a number and a bar whose length follows the hit points. The constructor sets
 * colours, alignment and child order but no paths; layout gives the background and track their
 * paths and places the labels, and setHP alone gives the bar its path and the number its text. The
 * plate is complete only after both have run, in either order.
 */
#include "ClanktideCore/Match/HPPlate.hpp"

#include "ClanktideCore/Theme/Palette.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Geometry/Path.hpp"

#include <cmath>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::graphics::FontWeight;
using platform::scene::HorizontalAlignment;
using platform::scene::LabelNode;
using platform::scene::ShapeNode;
using platform::scene::VerticalAlignment;

void setHUDText(LabelNode& label, std::string text, double size, const Color& color, double kern,
                bool semibold)
{
    label.setText(std::move(text));
    label.setFontName(std::string(PitTheme::faceName(semibold ? FontWeight::semibold : FontWeight::bold)));
    label.setFontSize(size);
    label.setFontColor(color);
    label.setLetterSpacing(kern);
}

HPPlate::HPPlate(const std::string& name, Color fill)
    : fillColor_(fill), background_(ShapeNode::make()), nameLabel_(LabelNode::make()),
      valueLabel_(LabelNode::make()), track_(ShapeNode::make()), fill_(ShapeNode::make())
{
    background_->setFillColor(Palette::hudPlate());
    background_->setStrokeColor(Palette::outline().withAlpha(0.4));
    background_->setLineWidth(1);
    nameLabel_->setHorizontalAlignment(HorizontalAlignment::left);
    nameLabel_->setVerticalAlignment(VerticalAlignment::top);
    setHUDText(*nameLabel_, name, 13, Palette::hudText(), 0.8);
    valueLabel_->setHorizontalAlignment(HorizontalAlignment::right);
    valueLabel_->setVerticalAlignment(VerticalAlignment::center);
    track_->setFillColor(Palette::hpTrack());
    track_->setStrokeColor(Color{0, 0, 0, 0});
    fill_->setFillColor(fillColor_);
    fill_->setStrokeColor(Color{0, 0, 0, 0});
    // Added from back to front: the bar starts at the same corner as its track, so it comes after
    // it.
    addChild(background_);
    addChild(nameLabel_);
    addChild(valueLabel_);
    addChild(track_);
    addChild(fill_);
}

void HPPlate::layout()
{
    background_->setPath(Path::roundedRect(Rect{0, 0, width, 52}, 10));
    nameLabel_->setPosition({12, 40});
    // The track spans x 12 to 162 and y 12 to 22. The number is centred on its mid-height, 17, and
    // ends at 198, leaving the same margin of 12 on the right.
    track_->setPath(Path::roundedRect(Rect{12, 12, barWidth, 10}, 3));
    valueLabel_->setPosition({198, 17});
}

void HPPlate::setHP(double hp, double maximum)
{
    // A NaN fails the f >= 0 test below, so a missing maximum ends as no bar, as a negative value
    // does. 75 of 100 gives 112.5; anything above the maximum stops at 150.
    const double f = maximum > 0 ? hp / maximum : std::nan("");
    const double bar = f >= 0 ? barWidth * std::min(f, 1.0) : 0;
    // Halves away from zero; a value that is not finite shows as 0.
    const double shown = std::isfinite(hp) ? std::round(std::clamp(hp, -1e15, 1e15)) : 0;
    // The clamp above keeps this conversion in range, and going through an integer prints -0.4 as
    // 0 rather than -0.
    std::string text = std::to_string(static_cast<long long>(shown));
    // The HUD sets this every frame: an unchanged plate keeps its paths, so its baked layer stays.
    const double drawnBar = bar >= 1 ? bar : 0;
    // Bars under one point count as empty: 0.5 of 100 would be 0.75 wide and gets an empty path.
    // On the first call shownBar_ holds nothing, so even a zero bar is set.
    if (shownBar_ != drawnBar) {
        shownBar_ = drawnBar;
        fill_->setPath(drawnBar > 0 ? Path::roundedRect(Rect{12, 12, drawnBar, 10}, 3) : Path{});
    }
    // Compared apart from the bar, since either can change alone. The constructor gives this label
    // only its alignment, so font, size and colour also come from here.
    if (valueLabel_->text() != text) setHUDText(*valueLabel_, std::move(text), 12, Palette::hudText(), 0);
}

} // namespace clanktide
