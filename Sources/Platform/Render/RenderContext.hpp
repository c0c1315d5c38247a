#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::render {

// The process's one OpenGL 3.3 context (main thread only). Offscreen targets and on-screen views
// all draw with it, so textures, programs and caches are shared by everything the game renders.
class RenderContext {
public:
    // Made on first use; throws RenderError(noContext) when no context can be made.
    static RenderContext& shared();

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    ~RenderContext();

    // Makes the context current on its own offscreen surface. A lost context is remade once
    // (with a new generation); when that fails, throws RenderError(lostContext).
    void makeCurrent();

    // Bumped whenever the context is remade: GPU objects of an older generation died with it.
    std::uint64_t generation() const;
    // The largest width or height a target may have.
    int maxTargetSize() const;
    std::string rendererName() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    RenderContext();
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::render
