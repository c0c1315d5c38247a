#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Shell/View.hpp"

namespace clanktide {

// The garage's scrolling document: it holds the header, the roster, the inspection card and the
// bay, and draws their furniture: the header divider with its orange accent, the tick marks at the
// top right, the outline around the preview in use and the rule beside the factory card.
// Flipped, not opaque; the garage sets its three fields on every layout.
class GarageCanvas : public platform::shell::View {
public:
    using View::View;

    double dividerY = 175;
    platform::geometry::Rect heroFrame;
    platform::geometry::Rect specFrame;

    bool isFlipped() const override { return true; }
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return true; }
};

// The bar along the garage's bottom edge on the garage and ready screens: the launcher, store or
// back, quit and primary buttons and the windowed choice, on an ink fill under a top rule. Its
// bounds are window points whatever the garage's scale. Flipped.
class GarageActionStrip : public platform::shell::View {
public:
    using View::View;

    bool isFlipped() const override { return true; }
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return true; }
};

} // namespace clanktide
