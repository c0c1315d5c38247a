#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Screens/GarageScreen.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <array>
#include <optional>

namespace clanktide {

// Where every widget of the garage stands, as a pure function of its size and screen. The garage
// is laid out on a 1280 × 800 canvas of its own, scaled uniformly into its frame; only the bottom action
// strip is laid out in window points, so its buttons keep their size at any scale. Every rectangle
// is flipped (origin at the top left) in its container's units: the garage's for the scroll view
// and the strip frame, the canvas's for the widgets on it, the strip's (window points) for those in
// the strip.
struct GarageLayout {
    static constexpr double designWidth = 1280;
    static constexpr double designHeight = 800;
    // Canvases narrower than this many units stack the columns.
    static constexpr double narrowWidth = 900;
    // Windows narrower than this many points get the strip's two-row form.
    static constexpr double twoRowStripWidth = 900;
    static constexpr double dividerY = 175;

    struct Input {
        platform::geometry::Size frame; // the garage's frame, window points
        GarageScreen screen = GarageScreen::garage;
        bool primaryVisible = true;
        bool secondaryVisible = false;
        bool windowedVisible = true;
        // Lays the canvas out at this width instead of the scroll view's (the stacked form, which
        // the scale rule never gives a real window).
        std::optional<double> canvasWidth;
    };

    static GarageLayout compute(const Input& input);

    double scale = 1;
    platform::geometry::Size bounds; // the garage's bounds, canvas units

    // The strip: frame in garage units, bounds in window points; hidden off the garage and ready
    // screens (then `stripHeight` is 0).
    bool stripShown = false;
    bool stripTwoRows = false;
    platform::geometry::Rect stripFrame;
    platform::geometry::Size stripBounds;
    double stripHeight = 0; // garage units
    platform::geometry::Rect launcher;

    platform::geometry::Rect scroll;
    double canvasWidth = 0;         // D
    double scrollContentHeight = 0; // the visible part of the canvas, units
    bool narrow = false;
    int columns = 5;
    double leftWidth = 0;  // L
    double rightWidth = 0; // R
    double rightX = 0;
    double titleSize = 44;
    double subtitleSize = 17;

    platform::geometry::Rect brandMark, brand, eyebrow, title, subtitle;
    bool eyebrowHidden = false;
    std::array<platform::geometry::Rect, BotKind::count> roster{};
    double gridEnd = 0; // g

    platform::geometry::Rect portrait;
    platform::geometry::Rect modelName, weaponName, specHeading, stats, tradeoff, controls;
    double contentBottom = 0; // B

    platform::geometry::Rect finishPreview, previewCaption, finishPicker, applyFinish;

    // Where the primary, secondary, store and quit buttons and the windowed check box go: the
    // strip (window points) or the canvas (units).
    bool controlsInStrip = false;
    platform::geometry::Rect primary, secondary, storeButton, quit, windowed;
    double controlsBottom = 0; // M

    platform::geometry::Rect canvas;
    platform::geometry::Rect heroFrame;
    platform::geometry::Rect specFrame;
};

} // namespace clanktide
