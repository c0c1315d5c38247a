#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::gpu {

// The process's one OpenGL 3.3 context (main thread only). Offscreen targets and windows all draw
// with it, so images, programs and caches are shared by everything the game renders.
//
// A lost context is remade here and nowhere else: its generation goes up, every GPU object of
// an older generation is forgotten rather than deleted, and caches that hold GPU objects drop
// them when they see a new generation.
class GpuContext {
public:
    // Made on first use; throws GpuError(noContext) when no context can be made.
    static GpuContext& shared();

    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;
    ~GpuContext();

    // Makes the context current on its own offscreen surface. A lost context is remade once
    // (with a new generation); when that fails, throws GpuError(lostContext).
    void makeCurrent();
    // Waits until the GPU has finished everything handed to it (timings, read-backs).
    void finish();

    // Bumped whenever the context is remade: GPU objects of an older generation died with it.
    std::uint64_t generation() const;
    // The largest width or height a target may have.
    int maxTargetSize() const;
    std::string rendererName() const;

    struct Impl;

private:
    friend Impl& implOf(GpuContext& context);
    GpuContext();
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::gpu
