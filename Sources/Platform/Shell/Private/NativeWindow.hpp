/*
 * Declares the QWindow subclass behind a Window, which overrides Qt's input, focus, expose and
 * geometry handlers. Beside them it keeps the layer tree, the compositor and the state that has to
 * last from one event to the next, such as click counting, hover and pressed buttons. Views and
 * the pan gesture are held weakly, so this state does not keep one alive after its owner lets go.
 */
#pragma once

#include "Platform/Shell/PanGesture.hpp"
#include "Platform/Shell/Private/EventClock.hpp"
#include "Platform/Shell/Private/LayerTree.hpp"
#include "Platform/Shell/Window.hpp"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace platform::shell {

class WindowCompositor;

// The toolkit window behind a `Window`: an OpenGL-surface QWindow that hands its events and
// exposure to the owner.
struct Window::Native : QWindow {
    explicit Native(shell::Window& owner);
    // Must be defined where WindowCompositor is a complete type, because the unique_ptr member
    // cannot destroy a merely declared one.
    ~Native() override;

    shell::Window& owner;
    LayerTree layers;
    // Being a member, it is destroyed before the QWindow base, so its surface goes before the
    // window it draws on.
    std::unique_ptr<WindowCompositor> compositor;
    EventClock clock;
    QElapsedTimer frameClock;
    bool updatePending = false;
    bool needsComposite = true;
    bool wantsSceneFrames = false;
    qint64 lastFrameNanos = -1;
    // What we asked for, put back when the window manager changes it on its own.
    QRect requestedGeometry;
    bool restorePosted = false;
    int clicks = 1;
    qint64 lastPressMillis = -1;
    QPointF lastPressAt;
    Qt::MouseButton lastPressButton = Qt::NoButton;
    Qt::MouseButtons pressed;
    std::weak_ptr<View> mouseDownView;
    std::weak_ptr<PanGesture> pan;
    std::vector<std::weak_ptr<View>> hovered;
    std::weak_ptr<View> toolTipView;
    QTimer toolTipTimer;
    QPoint lastGlobalMouse;

    void scheduleFrame();
    double frameRate() const;
    QRect frameMarginsRect() const;

    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace platform::shell
