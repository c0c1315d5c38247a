/*
 * Applies a presentation mode or a panel frame to an existing window, then sizes the views inside
 * it. The window frame is set before the content bounds are read, so the views follow the window
 * as it stands after the change. Style and frame are written only when they differ, which lets a
 * fit be repeated without setting them again. Without a content view the window is still fitted
 * and the views are left alone.
 */
#include "Clanktide/App/OverlayHostLayout.hpp"

#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Platform/Shell/View.hpp"

namespace clanktide::OverlayHostLayout {

using namespace platform::shell;
using platform::geometry::Rect;

namespace {
constexpr std::uint32_t framedStyle = titledWindow | closableWindow | miniaturizableWindow | resizableWindow;

void setStyleIfChanged(Window& window, std::uint32_t style)
{
    if (window.styleMask() != style) window.setStyleMask(style);
}

void setFrameIfChanged(Window& window, Rect frame)
{
    if (window.frame() != frame) window.setFrame(frame, true);
}
} // namespace

void fitArena(OverlayWindow& window, View* arenaView, MatchHUDControl* hud, ArenaWindowMode mode,
              Rect visibleFrame)
{
    const bool overlay = mode == ArenaWindowMode::overlay;
    // Set before the frame below, so an overlay's exact-frame rule is already in force when that
    // frame is applied.
    window.setFillsVisibleFrame(overlay);
    setStyleIfChanged(window, overlay ? std::uint32_t(borderlessWindow) : framedStyle);
    window.setOpaque(false);
    window.setBackgroundColor(platform::graphics::Color::clear());
    window.setAlphaValue(1);
    window.setHasShadow(false);
    window.setMovable(!overlay);
    window.setLevel(WindowLevel::normal);
    setFrameIfChanged(window, arena_window_mode::frame(mode, visibleFrame));
    const auto& content = window.contentView();
    if (!content) return;
    const Rect bounds = content->bounds();
    if (arenaView) arenaView->setFrame(bounds);
    std::shared_ptr<View> hudView = hud ? hud->view() : nullptr;
    if (hudView) hudView->setFrame(bounds);
    content->layoutSubtreeIfNeeded();
    // Runs after the HUD view has its new frame and the content tree has been laid out.
    if (hud) hud->layout();
}

void fitPanel(OverlayWindow& window, View* garage, Rect visibleFrame)
{
    setFrameIfChanged(window, visibleFrame.insetBy(windowMargin, windowMargin));
    const auto& content = window.contentView();
    if (!content) return;
    if (garage) garage->setFrame(content->bounds());
    content->layoutSubtreeIfNeeded();
}

} // namespace clanktide::OverlayHostLayout
