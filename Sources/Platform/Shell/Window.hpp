#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Forward.hpp"
#include "Platform/Shell/InputEvent.hpp"
#include "Platform/Shell/Screen.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::render {
class Renderer;
}

namespace platform::shell {

class View;
class Button;

// Window styles; borderless is none of the bits.
enum WindowStyle : std::uint32_t {
    borderlessWindow = 0,
    titledWindow = 1u << 0,
    closableWindow = 1u << 1,
    miniaturizableWindow = 1u << 2,
    resizableWindow = 1u << 3,
};

enum class WindowLevel { normal, floating };

// What the last drawn frame cost.
struct WindowFrameStats {
    int viewsLaidOut = 0;
    int viewsDrawn = 0;      // layers redrawn
    long pixelsDrawn = 0;    // layer pixels redrawn
    long pixelsUploaded = 0; // layer pixels sent to the GPU
    int layersComposited = 0;
    int scenesDrawn = 0;
    int scenesStepped = 0;
    double cpuMilliseconds = 0;      // layout, layer drawing, uploads and recording (scenes included)
    double layerMilliseconds = 0;    // of that, laying out and redrawing layers
    double sceneCpuMilliseconds = 0; // of that, recording the scene views
    double gpuMilliseconds = 0;      // waiting for the GPU to finish the frame (when measured)
    double presentMilliseconds = 0;  // handing the frame to the window system
};

// A top-level window of our own: a native window with an OpenGL surface showing a tree of views
// under its content view. Frames are y-up points on the desktop (origin at the primary screen's
// bottom-left); content coordinates are y-up points from the content's bottom-left. The native
// window is made once and never re-created, so `number()` stays the window's for its life.
//
// A window draws only when something is dirty, it is exposed or resized, or a running scene view
// is due; its loop follows the display (60…120 frames per second) while scenes run.
// Main thread only; needs the Application.
class Window {
public:
    Window(geometry::Rect contentRect,
           std::uint32_t style = titledWindow | closableWindow | miniaturizableWindow | resizableWindow);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The X window id.
    std::uint64_t number() const;

    std::uint32_t styleMask() const { return style_; }
    // Changes the decorations in place.
    void setStyleMask(std::uint32_t style);

    // The outer frame (decorations included) and the content rectangle, desktop coordinates.
    geometry::Rect frame() const;
    geometry::Rect contentRect() const;
    void setFrame(geometry::Rect frame, bool display = true);
    void setContentSize(geometry::Size size);
    // Centres the frame in `area` (the main screen's visible frame when null).
    void center(geometry::Rect area = geometry::Rect::null());
    std::optional<Screen> screen() const;
    double backingScale() const;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    WindowLevel level() const { return level_; }
    void setLevel(WindowLevel level);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    // Undrawn pixels show this colour; clear leaves them transparent.
    graphics::Color backgroundColor() const { return background_; }
    void setBackgroundColor(graphics::Color color);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    // A hint to the window manager or compositor on X11.
    bool hasShadow() const { return shadow_; }
    void setHasShadow(bool shadow);
    // Click-through: real clicks reach what lies below.
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool ignores);
    bool isMovable() const { return movable_; }
    void setMovable(bool movable) { movable_ = movable; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
    void setAcceptsMouseMovedEvents(bool accepts);
    // Puts back a move or resize the window manager makes on its own.
    bool keepsExactFrame() const { return keepsExactFrame_; }
    void setKeepsExactFrame(bool keeps) { keepsExactFrame_ = keeps; }
    bool canBecomeKey() const { return true; }

    void makeKeyAndOrderFront();
    void orderFront();
    void orderFrontRegardless();
    void orderOut();
    bool isVisible() const;
    bool isKeyWindow() const;

    std::function<void()> onDidBecomeKey;
    std::function<void()> onDidResignKey;
    // Asked by the close button and the window manager's close; true (or unset) lets it close,
    // which hides the window.
    std::function<bool()> onShouldClose;
    std::function<void()> onDidChangeScreen;
    std::function<void()> onDidChangeBackingProperties;
    std::function<void()> onDidResize;
    std::function<void()> onDidMove;
    // Sees every input event first; true drops it.
    std::function<bool(const Event&)> onWillDispatch;

    // The root view, sized to the content and following it.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<View> view);
    View* firstResponder() const { return firstResponder_; }
    // Null makes the window itself the first responder. False when the view refuses or belongs
    // to another window.
    bool makeFirstResponder(View* view);
    // Moves the first responder to the next (or previous) view that accepts it, in tree order.
    void selectNextKeyView(bool backwards = false);
    // The button that answers Return.
    void setDefaultButton(Button* button);
    Button* defaultButton() const { return defaultButton_; }
    View* viewWithAccessibilityIdentifier(const std::string& identifier) const;

    // Lays out and draws now, whether or not anything is dirty.
    void display();
    // Lays out and draws when something is dirty.
    void displayIfNeeded();
    // The content rendered offscreen at the backing scale as the window shows it, row 0 the bottom.
    graphics::Bitmap snapshot();
    const WindowFrameStats& lastFrameStats() const { return stats_; }
    // Waits for the GPU after each frame to time it (benchmarks; it stalls the pipeline).
    void setMeasuresGpuTime(bool measures) { measuresGpu_ = measures; }
    bool measuresGpuTime() const { return measuresGpu_; }
    // The renderer that draws the window's scene views.
    render::Renderer& sceneRenderer();
    // Frames per second the window's loop aims at while scenes run: the screen's refresh, 60…120.
    double frameRate() const;
    // A node rendered into a texture by the window's renderer (null when it cannot be).
    std::shared_ptr<scene::Texture> textureFromNode(const scene::Node& node);

    // Dispatches an event as if the window system had delivered it (tests and tools).
    void sendEvent(const Event& event);

    // --- For the views and controls of the shell -------------------------------------------
    // A transient panel: no decorations, above everything, the pointer and keyboard grabbed
    // while shown (outside clicks reach it, so it can close on them).
    void setPopup(bool popup);
    bool isPopup() const { return popup_; }
    void setNeedsComposite();
    void viewVisibilityChanged(View& view);
    void viewWillLeave(View& view);
    void keyDownReachedWindow(const KeyEvent& event);
    void accessibilityChanged(View& view);
    void countLayout() { ++layoutsThisFrame_; }
    // A scene view in the window wants frames at this rate (0: it stopped).
    void sceneFramesWanted();
    // All live windows, in the order they were made.
    static const std::vector<Window*>& allWindows();
    static void applyActivationPolicyToAll();

    struct Native;
    Native& native() const { return *native_; }

private:
    friend struct Native;
    void dispatchMouse(const Event& event);
    void dispatchKey(const Event& event);
    void updateHover(const MouseEvent& event);
    void applyFlags();
    void applyShadowHint();
    void render();

    std::unique_ptr<Native> native_;
    std::shared_ptr<View> contentView_;
    View* firstResponder_ = nullptr;
    Button* defaultButton_ = nullptr;
    std::uint32_t style_;
    std::string title_;
    WindowLevel level_ = WindowLevel::normal;
    bool opaque_ = true;
    graphics::Color background_ = graphics::Color::grey(0.12);
    double alpha_ = 1;
    bool shadow_ = true;
    bool ignoresMouse_ = false;
    bool movable_ = true;
    bool movableByBackground_ = false;
    bool acceptsMouseMoved_ = false;
    bool keepsExactFrame_ = false;
    bool popup_ = false;
    bool measuresGpu_ = false;
    WindowFrameStats stats_;
    int layoutsThisFrame_ = 0;
};

} // namespace platform::shell
