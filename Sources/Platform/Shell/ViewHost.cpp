#include "Platform/Shell/ViewHost.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/WindowSurface.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/KeyTranslation.hpp"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace platform::shell {

using geometry::Point;
using geometry::Size;

namespace {

constexpr double minimumFrameRate = 60;
constexpr double maximumFrameRate = 120;

KeyEvent keyEventOf(const QKeyEvent& event)
{
    KeyEvent out;
    bool keypad = event.modifiers() & Qt::KeypadModifier;
    out.keyCode = keyCodeForToolkitKey(event.key(), keypad);
    out.characters = event.text().toStdString();
    out.isRepeat = event.isAutoRepeat();
    out.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(event.modifiers().toInt()));
    return out;
}

MouseButton buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::left;
    case Qt::RightButton:
        return MouseButton::right;
    default:
        return MouseButton::other;
    }
}

} // namespace

struct ViewHost::Window : QWindow {
    ViewHost& owner;
    scene::FrameHost host;
    gpu::WindowSurface surface;
    render::Renderer renderer;
    QElapsedTimer clock;
    qint64 lastFrameNanos = -1;
    bool updatePending = false;
    int clicks = 1;

    Window(ViewHost& owner, Size size) : owner(owner), host(size), surface({static_cast<QWindow*>(this)})
    {
        resize(int(size.width), int(size.height));
        clock.start();
        host.renderNode = [this](const scene::Node& node) -> std::shared_ptr<scene::Texture> {
            try {
                return renderer.textureFromNode(node, devicePixelRatio());
            } catch (const gpu::GpuError&) {
                return nullptr;
            }
        };
    }

    double frameRate() const
    {
        double refresh = screen() ? screen()->refreshRate() : minimumFrameRate;
        if (!(refresh > 0)) refresh = minimumFrameRate;
        return std::clamp(refresh, minimumFrameRate, maximumFrameRate);
    }

    void scheduleFrame()
    {
        if (updatePending || !isExposed() || host.isPaused()) return;
        updatePending = true;
        requestUpdate();
    }

    // Steps the scene and draws it on the window.
    void frame()
    {
        if (!isExposed()) return;
        double now = double(clock.nsecsElapsed()) / 1e9;
        host.step(now);
        renderer.present(host.scene().get(), surface);
        lastFrameNanos = clock.nsecsElapsed();
    }

    MouseEvent mouseEventOf(const QMouseEvent& event) const
    {
        MouseEvent out;
        QPointF at = event.position();
        out.locationInView = {at.x(), height() - at.y()};
        Size view = viewSize();
        auto scene = host.scene();
        out.locationInScene =
            scene ? scene->convertPointFromView(out.locationInView, view) : out.locationInView;
        out.button = buttonOf(event.button());
        out.clickCount = clicks;
        out.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(event.modifiers().toInt()));
        return out;
    }

    Size viewSize() const { return {double(width()), double(height())}; }

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest: {
            updatePending = false;
            if (host.isPaused()) return true;
            // Qt's loop may come back sooner than the display refreshes (no vsync under a
            // virtual display); a frame is drawn only once its interval has passed.
            qint64 interval = qint64(1e9 / frameRate());
            qint64 since = clock.nsecsElapsed() - lastFrameNanos;
            if (lastFrameNanos < 0 || since >= interval - interval / 20) frame();
            scheduleFrame();
            return true;
        }
        default:
            return QWindow::event(event);
        }
    }

    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed()) return;
        if (lastFrameNanos < 0 || host.isPaused()) frame();
        scheduleFrame();
    }

    void resizeEvent(QResizeEvent*) override
    {
        host.setViewSize(viewSize());
        if (owner.onSizeChanged) owner.onSizeChanged(viewSize());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (owner.onKeyDown) owner.onKeyDown(keyEventOf(*event));
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (owner.onKeyUp) owner.onKeyUp(keyEventOf(*event));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        clicks = 1;
        if (owner.onMouseDown) owner.onMouseDown(mouseEventOf(*event));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        clicks = 2;
        if (owner.onMouseDown) owner.onMouseDown(mouseEventOf(*event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (owner.onMouseUp) owner.onMouseUp(mouseEventOf(*event));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        auto out = mouseEventOf(*event);
        if (event->buttons() != Qt::NoButton) {
            if (owner.onMouseDragged) owner.onMouseDragged(out);
        } else if (owner.onMouseMoved) {
            owner.onMouseMoved(out);
        }
    }
};

ViewHost::ViewHost(Size size)
{
    gpu::GpuContext::shared(); // fails here, with its reason, when there is no GL
    window_ = std::make_unique<Window>(*this, size);
}

ViewHost::~ViewHost()
{
    if (window_) window_->host.presentScene(nullptr);
}

void ViewHost::presentScene(std::shared_ptr<scene::Scene> scene)
{
    window_->host.presentScene(std::move(scene));
    window_->scheduleFrame();
}

std::shared_ptr<scene::Scene> ViewHost::scene() const { return window_->host.scene(); }
scene::FrameHost& ViewHost::frameHost() { return window_->host; }
render::Renderer& ViewHost::renderer() { return window_->renderer; }

void ViewHost::show() { window_->show(); }
void ViewHost::hide() { window_->hide(); }
bool ViewHost::isVisible() const { return window_->isVisible(); }
void ViewHost::setTitle(const std::string& title) { window_->setTitle(QString::fromStdString(title)); }
Size ViewHost::size() const { return window_->viewSize(); }
void ViewHost::resize(Size size)
{
    window_->resize(int(std::lround(size.width)), int(std::lround(size.height)));
}
double ViewHost::backingScale() const { return window_->devicePixelRatio(); }
double ViewHost::frameRate() const { return window_->frameRate(); }

void ViewHost::setPaused(bool paused)
{
    window_->host.setPaused(paused);
    if (!paused) window_->scheduleFrame();
}

bool ViewHost::isPaused() const { return window_->host.isPaused(); }

void ViewHost::renderFrame() { window_->frame(); }

graphics::Bitmap ViewHost::snapshot()
{
    auto scene = window_->host.scene();
    double scale = backingScale();
    Size points = size();
    int pw = std::max(1, int(std::lround(points.width * scale)));
    int ph = std::max(1, int(std::lround(points.height * scale)));
    if (!scene) return graphics::Bitmap(pw, ph);
    return window_->renderer.snapshot(*scene, pw, ph, scale);
}

} // namespace platform::shell
