#pragma once

#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Forward.hpp"
#include "Platform/Shell/Private/LayerTree.hpp"
#include "Platform/Shell/Window.hpp"

#include <memory>
#include <vector>

namespace platform::render {
class Renderer;
}

namespace platform::shell {

// Draws a window's layer records (and its scene views) on its native window, or offscreen.
class WindowCompositor {
public:
    explicit WindowCompositor(Window::Native& window);
    ~WindowCompositor();

    void present(const std::vector<LayerRecord>& records, WindowFrameStats& stats);
    graphics::Bitmap snapshot(const std::vector<LayerRecord>& records, int pixelWidth, int pixelHeight,
                              double scale);
    std::shared_ptr<scene::Texture> textureFromNode(const scene::Node& node, double scale);
    render::Renderer& sceneRenderer();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::shell
