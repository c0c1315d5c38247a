#pragma once

#include "Clanktide/App/CheckpointBackground.hpp"
#include "Platform/Shell/View.hpp"

namespace clanktide {

// A known backdrop at the very back of the arena window, so captures of a checkpoint do not
// depend on what lies behind the window: a light or dark fill, or the light fill with dark
// 48-point squares from the bottom-left (partial last row and column included). Clicks pass
// through it.
class OwnedCheckpointBackground final : public platform::shell::View {
public:
    OwnedCheckpointBackground(platform::geometry::Rect frame, CheckpointBackground kind);

    CheckpointBackground kind() const { return kind_; }

    static constexpr double squareSide = 48;
    static constexpr platform::graphics::Color light = platform::graphics::Color::rgb(0.92, 0.94, 0.96);
    static constexpr platform::graphics::Color dark = platform::graphics::Color::rgb(0.06, 0.08, 0.10);

    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return kind_ != CheckpointBackground::clear; }
    platform::shell::View* hitTest(platform::geometry::Point) override { return nullptr; }

private:
    CheckpointBackground kind_;
};

} // namespace clanktide
