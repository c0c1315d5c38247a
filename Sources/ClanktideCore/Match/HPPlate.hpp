#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <memory>
#include <optional>
#include <string>

namespace clanktide {

// Sets a label's text in the theme's bold face (semibold for the clock) with its size, colour and
// letter spacing: the one text style of the in-scene HUD.
void setHUDText(platform::scene::LabelNode& label, std::string text, double size,
                const platform::graphics::Color& color, double kern, bool semibold = false);

// One combatant's hit-point plate: name, bar and number. Made only in code; the HUD layout gives
// it its paths and places.
class HPPlate : public platform::scene::Node {
public:
    static constexpr double width = 210;
    static constexpr double barWidth = 150;

    HPPlate(const std::string& name, platform::graphics::Color fill);
    static std::shared_ptr<HPPlate> make(const std::string& name, platform::graphics::Color fill)
    {
        return std::make_shared<HPPlate>(name, fill);
    }

    // Paths and label places of the plate's own frame.
    void layout();
    // The bar and the rounded number; no bar for a negative, not-a-number or maximum-less value.
    void setHP(double hp, double maximum);

    platform::scene::LabelNode& nameLabel() { return *nameLabel_; }
    const platform::scene::LabelNode& valueLabel() const { return *valueLabel_; }
    const platform::scene::ShapeNode& fill() const { return *fill_; }
    const platform::scene::ShapeNode& background() const { return *background_; }

private:
    platform::graphics::Color fillColor_;
    std::shared_ptr<platform::scene::ShapeNode> background_;
    std::shared_ptr<platform::scene::LabelNode> nameLabel_;
    std::shared_ptr<platform::scene::LabelNode> valueLabel_;
    std::shared_ptr<platform::scene::ShapeNode> track_;
    std::shared_ptr<platform::scene::ShapeNode> fill_;
    // The bar width on show; none before the first value.
    std::optional<double> shownBar_;
};

} // namespace clanktide
