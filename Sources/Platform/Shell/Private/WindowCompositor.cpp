#include "Platform/Shell/Private/WindowCompositor.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"

namespace platform::shell {

struct WindowCompositor::Impl {
    Window::Native& window;
};

WindowCompositor::WindowCompositor(Window::Native& window) : impl_(std::make_unique<Impl>(Impl{window})) {}
WindowCompositor::~WindowCompositor() = default;

void WindowCompositor::present(const std::vector<LayerRecord>& records, WindowFrameStats& stats)
{
    stats.layersComposited = int(records.size());
}

graphics::Bitmap WindowCompositor::snapshot(const std::vector<LayerRecord>& records, int w, int h, double)
{
    graphics::Bitmap out(w, h);
    graphics::Color background = impl_->window.owner.backgroundColor();
    if (background.alpha > 0) out.fill(graphics::Pixel::premultiplied(background));
    LayerTree::compositeInto(out, records);
    return out;
}

} // namespace platform::shell
