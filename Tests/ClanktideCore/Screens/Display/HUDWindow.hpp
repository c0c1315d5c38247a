#pragma once

#include "ClanktideCore/Screens/MatchHUD.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/Window.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <functional>
#include <memory>

namespace clanktide::hud_testing {

inline void ensureApplication()
{
    if (platform::shell::Application::shared()) return;
    static int argc = 1;
    static char name[] = "clanktide-hud-tests";
    static char* argv[] = {name, nullptr};
    platform::shell::Application::create(argc, argv, "clanktide-tests");
}

// The arena's scene view as the HUD's sibling beneath it: a transparent, paused scene that
// counts the clicks it receives.
class ArenaStandIn : public platform::shell::SceneView {
public:
    using SceneView::SceneView;
    void mouseDown(const platform::shell::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

// A borderless, transparent arena window of the given size: the scene view with the HUD over it,
// both following the window's size.
struct HUDWindow {
    explicit HUDWindow(platform::geometry::Size size)
        : window((ensureApplication(), platform::geometry::Rect(0, 0, size.width, size.height)),
                 platform::shell::borderlessWindow)
    {
        using namespace platform::shell;
        window.setOpaque(false);
        window.setBackgroundColor(platform::graphics::Color::clear());
        platform::geometry::Rect all(0, 0, size.width, size.height);
        arena = std::make_shared<ArenaStandIn>(all);
        arena->setAllowsTransparency(true);
        auto scene = platform::scene::Scene::make(size);
        scene->setBackgroundColor(platform::graphics::Color::clear());
        arena->presentScene(scene);
        arena->setPaused(true);
        arena->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
        hud = std::make_shared<MatchHUD>(all);
        hud->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
        window.contentView()->addSubview(arena);
        window.contentView()->addSubview(hud);
        window.orderFront();
        QElapsedTimer timer;
        timer.start();
        while (!exposed() && timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        window.display();
    }

    // The toolkit's window behind ours, found by its X id.
    bool exposed() const
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (std::uint64_t(w->winId()) == window.number()) return w->isExposed();
        return false;
    }

    platform::shell::Window window;
    std::shared_ptr<ArenaStandIn> arena;
    std::shared_ptr<MatchHUD> hud;
};

// Marks every view of a subtree for a full redraw.
inline void markAll(platform::shell::View& view)
{
    view.setNeedsDisplay();
    for (const auto& child : view.subviews())
        markAll(*child);
}

} // namespace clanktide::hud_testing
